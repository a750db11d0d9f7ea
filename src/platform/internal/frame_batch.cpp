#include "platform/internal/frame_batch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pz {
namespace {
constexpr uint64_t kFnvBasis = 1469598103934665603ull, kFnvPrime = 1099511628211ull;
}

Uint32 keptFrameFormat(SDL_Renderer* r, bool software) {
  if (!software) return SDL_PIXELFORMAT_RGB888;
  SDL_Window* w = SDL_RenderGetWindow(r);
  // A renderer without a window draws into a surface, hence the offscreen format.
  return w ? SDL_GetWindowPixelFormat(w) : kOffscreenFormat;
}

FrameBatch::FrameBatch(SDL_Renderer* r, bool software) : r_(r), software_(software) {
  verts_.reserve(8192);
  indices_.reserve(12288);
  runs_.reserve(1024);
  nodes_.reserve(1024);
}

void FrameBatch::begin(float outW, float outH) {
  outW_ = outW;
  outH_ = outH;
  verts_.clear();
  indices_.clear();
  runs_.clear();
  nodes_.clear();
  // With no texture set, poly records nothing until use names one.
  tex_ = nullptr;
  texUsed_ = false;
}

void FrameBatch::beginNode() {
  nodeStart_ = static_cast<int>(indices_.size());
  hash_ = kFnvBasis;
  area_ = 0;
  // An inside-out box, so the first vertex sets all four sides.
  box_[0] = box_[1] = 1e30f;
  box_[2] = box_[3] = -1e30f;
  // The texture may carry over from the node before, but this node's hash must still include it.
  texUsed_ = false;
}

void FrameBatch::endNode() {
  // A node that added no indices gets no mark, so node numbers count only the nodes that drew
  // something.
  if (static_cast<int>(indices_.size()) > nodeStart_)
    nodes_.push_back({nodeStart_, hash_, area_, {box_[0], box_[1], box_[2], box_[3]}});
}

void FrameBatch::use(const Tex& t, bool exact) {
  if (t.tex == tex_ && exact == exact_) return;
  tex_ = t.tex;
  texW_ = t.w, texH_ = t.h;
  serial_ = t.serial;
  exact_ = exact;
  // Mixed into the hash by emit at the first polygon, so a texture that is chosen but not drawn
  // with leaves the hash alone.
  texUsed_ = false;
}

// FNV-style over 32-bit words: vertices are whole words, and it is quick.
void FrameBatch::mix(const void* data, size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i + 4 <= bytes; i += 4) {
    uint32_t w;
    std::memcpy(&w, p + i, 4);
    hash_ = (hash_ ^ w) * kFnvPrime;
  }
  // The bytes left after the last whole word; a one-byte bool is hashed entirely here.
  for (size_t i = bytes & ~size_t{3}; i < bytes; ++i) hash_ = (hash_ ^ p[i]) * kFnvPrime;
}

void FrameBatch::poly(const Poly& p, const Affine& P, SDL_Color c) {
  if (p.n < 3 || !tex_) return;
  Poly px = p;
  for (int i = 0; i < p.n; ++i) px.v[i].pos = P.apply(p.v[i].pos);
  if (!software_) emit(px, c);
  else if (uprightRect(px)) emit(px, c, true);
  else emitInCells(px, c, 0);
}

bool FrameBatch::uprightRect(const Poly& px) {
  if (px.n != 4) return false;
  for (int i = 0; i < 4; ++i) {
    const TexVertex& a = px.v[i];
    const TexVertex& b = px.v[(i + 1) % 4];
    // Each side must follow exactly one axis, in pixels and in texels alike. A slanted side or a
    // texture turned by a quarter matches neither, and a side of no length matches both, so all of
    // these are refused.
    bool alongX = a.pos.y == b.pos.y && a.uv.y == b.uv.y;
    bool alongY = a.pos.x == b.pos.x && a.uv.x == b.uv.x;
    if (alongX == alongY) return false;
  }
  return true;
}

void FrameBatch::emit(const Poly& px, SDL_Color c, bool copy) {
  if (!texUsed_) {
    mix(&serial_, sizeof serial_);
    mix(&exact_, sizeof exact_);
    texUsed_ = true;
  }
  // A copy holds one rectangle's own source and target, so it always starts a run and nothing is
  // appended to it.
  if (copy || runs_.empty() || runs_.back().tex != tex_ || runs_.back().exact != exact_ || runs_.back().copy)
    runs_.push_back({tex_, exact_, static_cast<int>(indices_.size()), 0});
  // Needs the run pushed just above. The vertices are still recorded below for a copy: they feed
  // the hash, area and box, and give the run the index range submit looks for.
  if (copy) copyRun(px, c);
  int base = static_cast<int>(verts_.size());
  float twiceArea = 0;
  for (int i = 0; i < px.n; ++i) {
    const TexVertex& v = px.v[i];
    const TexVertex& w = px.v[(i + 1) % px.n];
    // The shoelace sum, whose sign depends on the winding: a 10 x 4 rectangle gives 80 or -80, and
    // so an area of 40.
    twiceArea += v.pos.x * w.pos.y - w.pos.x * v.pos.y;
    box_[0] = std::min(box_[0], v.pos.x), box_[1] = std::min(box_[1], v.pos.y);
    box_[2] = std::max(box_[2], v.pos.x), box_[3] = std::max(box_[3], v.pos.y);
    verts_.push_back({{v.pos.x, v.pos.y}, c, {v.uv.x, v.uv.y}});
  }
  mix(verts_.data() + base, sizeof(SDL_Vertex) * static_cast<size_t>(px.n));
  area_ += std::fabs(twiceArea) * 0.5f;
  // A fan from the first corner, which is valid because the polygon is convex: five corners make
  // three triangles, nine indices.
  for (int i = 1; i + 1 < px.n; ++i) {
    indices_.push_back(base);
    indices_.push_back(base + i);
    indices_.push_back(base + i + 1);
  }
  runs_.back().count += 3 * (px.n - 2);
}

// The run just begun as a copy: the rectangle's pixels, its texels and
// which way they run.
void FrameBatch::copyRun(const Poly& px, SDL_Color c) {
  Run& run = runs_.back();
  run.copy = true;
  run.color = c;
  const TexVertex* lo = &px.v[0];  // the corner nearest the top left
  float x0 = px.v[0].pos.x, x1 = x0, y0 = px.v[0].pos.y, y1 = y0;
  float u0 = px.v[0].uv.x, u1 = u0, v0 = px.v[0].uv.y, v1 = v0;
  for (int i = 1; i < 4; ++i) {
    const TexVertex& v = px.v[i];
    x0 = std::min(x0, v.pos.x), x1 = std::max(x1, v.pos.x);
    y0 = std::min(y0, v.pos.y), y1 = std::max(y1, v.pos.y);
    u0 = std::min(u0, v.uv.x), u1 = std::max(u1, v.uv.x);
    v0 = std::min(v0, v.uv.y), v1 = std::max(v1, v.uv.y);
    if (v.pos.x + v.pos.y < lo->pos.x + lo->pos.y) lo = &v;
  }
  // Edges rounded, not the corner and size: SDL's software copy truncates
  // each of x, y, w and h, so pieces sharing an edge at a fractional pixel
  // (a rounded card's slices at any scale but one) left a dark column between.
  x0 = std::round(x0), x1 = std::round(x1), y0 = std::round(y0), y1 = std::round(y1);
  run.dst = {x0, y0, x1 - x0, y1 - y0};
  int sx0 = static_cast<int>(std::lround(u0 * texW_)), sx1 = static_cast<int>(std::lround(u1 * texW_));
  int sy0 = static_cast<int>(std::lround(v0 * texH_)), sy1 = static_cast<int>(std::lround(v1 * texH_));
  run.src = {sx0, sy0, std::max(1, sx1 - sx0), std::max(1, sy1 - sy0)};
  run.flip = (lo->uv.x != u0 ? SDL_FLIP_HORIZONTAL : 0) | (lo->uv.y != v0 ? SDL_FLIP_VERTICAL : 0);
}

// SDL 2.26's software triangle filler crashes on some large textured
// triangles; cut into cells of a few hundred pixels it draws them all.
void FrameBatch::emitInCells(const Poly& px, SDL_Color c, int depth) {
  constexpr float kCell = 256;
  if (px.n < 3) return;
  float x0 = px.v[0].pos.x, x1 = x0, y0 = px.v[0].pos.y, y1 = y0;
  for (int i = 1; i < px.n; ++i) {
    x0 = std::min(x0, px.v[i].pos.x), x1 = std::max(x1, px.v[i].pos.x);
    y0 = std::min(y0, px.v[i].pos.y), y1 = std::max(y1, px.v[i].pos.y);
  }
  // Pieces wholly outside the output are dropped before emit, so they do not count in the node's
  // hash, area or box.
  if (x1 < 0 || y1 < 0 || x0 > outW_ || y0 > outH_) return;
  // The depth limit ends the recursion whatever the size. A polygon over x 0 to 1000 and 200 high
  // is cut at 500, then at 250 and 750, into pieces 250 wide.
  if (depth >= 16 || (x1 - x0 <= kCell && y1 - y0 <= kCell)) return emit(px, c);
  // Cuts on whole pixels: the filler leaves hairline gaps along fractional seams.
  Vec2 mid{std::round((x0 + x1) * 0.5f), std::round((y0 + y1) * 0.5f)};
  Vec2 axis = x1 - x0 >= y1 - y0 ? Vec2{1, 0} : Vec2{0, 1};
  // The two halves use opposite normals through the same point, so they share the cut edge. A half
  // with nothing in it returns at the corner count check.
  emitInCells(clipHalfPlane(px, mid, axis), c, depth + 1);
  emitInCells(clipHalfPlane(px, mid, axis * -1.f), c, depth + 1);
}

void FrameBatch::submit(size_t from, size_t to) {
  if (from >= to || from >= nodes_.size()) return;
  int i0 = nodes_[from].firstIndex;
  // A `to` at or past the last node means up to the end of the indices.
  int i1 = to < nodes_.size() ? nodes_[to].firstIndex : static_cast<int>(indices_.size());
  for (const Run& run : runs_) {
    // With a run over indices 0 to 30 and nodes over 12 to 24, only 12 to 24 is sent.
    int a = std::max(run.first, i0), b = std::min(run.first + run.count, i1);
    if (b <= a) continue;
    // SDL applies a sampling change at once, so what is queued goes out first.
    SDL_ScaleMode want = run.exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear, have;
    if (SDL_GetTextureScaleMode(run.tex, &have) == 0 && have != want) {
      SDL_RenderFlush(r_);
      SDL_SetTextureScaleMode(run.tex, want);
    }
    if (run.copy) {
      // A copy carries no vertex colours, so the tint goes through the texture's own modulation.
      SDL_SetTextureColorMod(run.tex, run.color.r, run.color.g, run.color.b);
      SDL_SetTextureAlphaMod(run.tex, run.color.a);
      if (run.flip == SDL_FLIP_NONE) SDL_RenderCopyF(r_, run.tex, &run.src, &run.dst);
      else
        SDL_RenderCopyExF(r_, run.tex, &run.src, &run.dst, 0, nullptr,
                          static_cast<SDL_RendererFlip>(run.flip));
      // Modulation stays with the texture, so it is set back to neutral for whatever draws with it
      // next.
      SDL_SetTextureColorMod(run.tex, 255, 255, 255);
      SDL_SetTextureAlphaMod(run.tex, 255);
      continue;
    }
    // Only the vertices the stretch uses: SDL checks every vertex it is given
    // on every call, which over a frame's runs grew with their square.
    auto [lo, hi] = std::minmax_element(indices_.begin() + a, indices_.begin() + b);
    // Indices are rebased to the slice: if they span 400 to 405, six vertices are passed and the
    // indices become 0 to 5.
    int base = *lo;
    local_.resize(static_cast<size_t>(b - a));
    for (int k = a; k < b; ++k) local_[static_cast<size_t>(k - a)] = indices_[static_cast<size_t>(k)] - base;
    SDL_RenderGeometry(r_, run.tex, verts_.data() + base, *hi - base + 1, local_.data(), b - a);
  }
}

void FrameBatch::submitWhere(const std::vector<uint8_t>& flags, uint8_t want) {
  size_t n = flags.size();
  // Neighbouring matches go out in one submit: flags 1, 1, 0, 1 with `want` 1 send nodes [0, 2)
  // and then [3, 4).
  for (size_t i = 0; i < n;) {
    if (flags[i] != want) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < n && flags[j] == want) ++j;
    submit(i, j);
    i = j;
  }
}

}  // namespace pz
