#include "platform/render.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/components.h"
#include "platform/internal/cover_culling.h"
#include "platform/internal/frame_batch.h"
#include "platform/internal/letterbox.h"
#include "platform/internal/node_drawing.h"
#include "platform/internal/partial_redraw.h"
#include "platform/internal/static_layer.h"
#include "platform/internal/texture_cache.h"
#include "platform/node.h"
#include "platform/world.h"

namespace pz {
namespace {

bool isSoftware(SDL_Renderer* r) {
  SDL_RendererInfo info;
  return SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

// The clip: exactly the pixels whose centres lie on the canvas, as a quad
// over the whole canvas fills them.
SDL_Rect canvasClip(Vec2 centre, float s, float width) {
  float halfW = width * s * 0.5f, halfH = kCanvasHeight * s * 0.5f;
  int cx0 = static_cast<int>(std::ceil(centre.x - halfW - 0.5f));
  int cx1 = static_cast<int>(std::floor(centre.x + halfW - 0.5f)) + 1;
  int cy0 = static_cast<int>(std::ceil(centre.y - halfH - 0.5f));
  int cy1 = static_cast<int>(std::floor(centre.y + halfH - 0.5f)) + 1;
  return {cx0, cy0, std::max(0, cx1 - cx0), std::max(0, cy1 - cy0)};
}

}  // namespace

// One frame: the nodes walked into a batch (nodes under a full cover left
// out), then sent over the static layer, only where pixels changed when the
// output keeps them, and the letterbox's bars beside it.
struct Renderer::Impl {
  explicit Impl(SDL_Renderer* r)
      : r(r),
        software(isSoftware(r)),
        cache(r),
        batch(r, software),
        letterbox(r),
        layer(r, software),
        partial(r, software),
        drawer(cache, batch, letterbox, culling, software) {}

  SDL_Renderer* r;
  bool software;
  TextureCache cache;
  FrameBatch batch;
  Letterbox letterbox;
  StaticLayer layer;
  PartialRedraw partial;
  CoverCulling culling;
  NodeDrawer drawer;
  std::vector<Node*> order;
  std::vector<uint64_t> hashes, lastHashes;  // what each node drew, this frame and the last
  uint64_t drawnRevision = 0;
  float pixelsPerCanvas = 1;
  Vec2 centre;
  size_t fromLayer = 0;

  SDL_Rect fitCanvas(int ow, int oh, float width);
  void sortRoots(World& w);
  void present(int ow, int oh, const SDL_Rect& canvas);
};

// The letterbox: the canvas as large as fits, in the middle of the output.
SDL_Rect Renderer::Impl::fitCanvas(int ow, int oh, float width) {
  float s = std::min(ow / width, oh / kCanvasHeight);
  pixelsPerCanvas = s;
  centre = {ow * 0.5f, oh * 0.5f};
  // World units to pixels: y flips so that up is up.
  Affine view{s * kCanvasPerWorld, 0, 0, -s * kCanvasPerWorld, centre.x, centre.y};
  SDL_Rect canvas = canvasClip(centre, s, width);
  drawer.setView(view, canvas, static_cast<float>(ow), static_cast<float>(oh));
  letterbox.setClip(canvas);
  return canvas;
}

// Roots by Canvas sort order, stable; an insertion sort allocates nothing.
void Renderer::Impl::sortRoots(World& w) {
  order.clear();
  for (const auto& root : w.roots())
    if (root->activeSelf()) order.push_back(root.get());
  auto sortOrder = [](const Node* n) {
    const Canvas* c = n->get<Canvas>();
    return c ? c->sortOrder : 0;
  };
  for (size_t i = 1; i < order.size(); ++i)
    for (size_t j = i; j > 0 && sortOrder(order[j - 1]) > sortOrder(order[j]); --j)
      std::swap(order[j - 1], order[j]);
}

void Renderer::Impl::present(int ow, int oh, const SDL_Rect& canvas) {
  size_t n = batch.nodeCount();
  hashes.resize(n);
  for (size_t i = 0; i < n; ++i) hashes[i] = batch.nodeHash(i);
  layer.update(batch, hashes, lastHashes, ow, oh, canvas, partial.outputKept());
  fromLayer = layer.size();
  partial.draw(batch, layer, hashes, lastHashes, ow, oh, canvas);
  // Bars, where there are any: after every whole frame (which painted them
  // black), and on a kept output whenever the picture they continue changed.
  letterbox.present(ow, oh, canvas, partial.drewPart(), partial.dirty());
  SDL_RenderSetClipRect(r, nullptr);
  lastHashes.swap(hashes);
}

Renderer::Renderer(SDL_Renderer* r) : impl_(std::make_unique<Impl>(r)) {}
Renderer::~Renderer() = default;

void Renderer::draw(World& w) {
  Impl& im = *impl_;
  im.cache.beginFrame();
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(im.r, &ow, &oh);
  SDL_Rect canvas = im.fitCanvas(ow, oh, w.canvasWidth());
  im.sortRoots(w);
  im.culling.walkFrame(im.drawer, im.cache, im.order);
  im.present(ow, oh, canvas);
  im.drawnRevision = w.revision();
  im.culling.afterFrame(im.drawer, im.cache, im.order);
}

void Renderer::setLayerCache(bool on) { impl_->layer.setEnabled(on); }
size_t Renderer::nodesFromLayer() const { return impl_->fromLayer; }

void Renderer::setPartialRedraw(bool on) { impl_->partial.setEnabled(on); }
void Renderer::outputDamaged() { impl_->partial.outputDamaged(); }
long long Renderer::pixelsRedrawn() const { return impl_->partial.pixelsRedrawn(); }

void Renderer::targetsReset() {
  impl_->partial.outputDamaged();
  impl_->layer.forget();
}

void Renderer::deviceReset() {
  impl_->layer.destroy();
  impl_->partial.destroy();
  impl_->cache.reset();
}

bool Renderer::savePng(World& w, const std::string& path) {
  draw(w);
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(impl_->r, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return false;
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 32, SDL_PIXELFORMAT_RGBA32);
  if (!shot) return false;
  bool ok = SDL_RenderReadPixels(impl_->r, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0;
  if (ok) {
    // A window's back buffer may carry no alpha: a screenshot is opaque.
    for (int y = 0; y < oh; ++y) {
      auto* row = static_cast<uint8_t*>(shot->pixels) + y * shot->pitch;
      for (int x = 0; x < ow; ++x) row[x * 4 + 3] = 255;
    }
    ok = IMG_SavePNG(shot, path.c_str()) == 0;
  }
  if (!ok) SDL_Log("screenshot %s: %s", path.c_str(), SDL_GetError());
  SDL_FreeSurface(shot);
  return ok;
}

namespace {
bool animates(const Node& n) {
  if (!n.activeSelf()) return false;
  if (const auto* ps = n.get<ParticleSystem>(); ps && ps->isActiveAndEnabled() && ps->alive()) return true;
  if (const auto* an = n.get<Animator>(); an && an->isActiveAndEnabled() && an->animating()) return true;
  for (const auto& c : n.children())
    if (animates(*c)) return true;
  return false;
}
}  // namespace

bool Renderer::needsRedraw(World& w) const {
  if (w.revision() != impl_->drawnRevision || w.tweens().count() > 0 || impl_->partial.settling())
    return true;
  for (const auto& root : w.roots())
    if (animates(*root)) return true;
  return false;
}

float Renderer::pixelsPerCanvasUnit() const { return impl_->pixelsPerCanvas; }
std::string Renderer::heldTextures() const {
  std::string out = impl_->cache.heldSizes();
  if (int w = impl_->layer.textureWidth(); w > 0)
    out += (out.empty() ? "" : ",") + std::to_string(w) + 'x' + std::to_string(impl_->layer.textureHeight());
  return out;
}

unsigned long long Renderer::rasterisations() const { return impl_->cache.rasterisations(); }

OffscreenTarget::OffscreenTarget(int width, int height) : width_(width), height_(height) {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kOffscreenFormat);
  if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) SDL_Log("offscreen target %dx%d: %s", width, height, SDL_GetError());
}

OffscreenTarget::~OffscreenTarget() {
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

Color OffscreenTarget::pixel(int x, int y) const {
  if (!renderer_ || x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  SDL_RenderFlush(renderer_);
  const auto* p = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

}  // namespace pz
