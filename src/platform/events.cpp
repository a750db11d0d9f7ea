/*
 * Turns queued pointer and back key input into calls on components. process() delivers the queue
 * in order; a press is hit-tested from the topmost node down, then climbs the parents to find one
 * node for presses and one for drags, which may differ. Those two nodes are remembered until the
 * release, and dropNode() clears them if a node goes away in between. screenChanged() and the last
 * release together let a quick second tap on a newly shown screen be ignored.
 */
#include "platform/events.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/components.h"
#include "platform/node.h"
#include "platform/world.h"

namespace pz {

EventSystem::EventSystem(World& w) : world_(w) {}

void EventSystem::pointerDown(Vec2 p, bool scripted) { queue_.push_back({Input::Down, p, scripted}); }
void EventSystem::pointerMove(Vec2 p) { queue_.push_back({Input::Move, p}); }
void EventSystem::pointerUp(Vec2 p) { queue_.push_back({Input::Up, p}); }
void EventSystem::setBackKey(bool down) { queue_.push_back({down ? Input::BackDown : Input::BackUp, {}}); }

Node* EventSystem::selected() const { return selectedPtr_; }
std::string EventSystem::selectedName() const { return selectedPtr_ ? selectedPtr_->name() : std::string(); }

Node* EventSystem::dragging() const { return dragging_ ? dragPtr_ : nullptr; }

Vec3 EventSystem::pointerWorld() const {
  // A tool dragged off the picture stays at its edge, in sight, and is let go there.
  Vec2 p = clampToCanvas(pointer_, world_.canvasWidth());
  return {p.x / kCanvasPerWorld, p.y / kCanvasPerWorld, 0};
}

void EventSystem::process() {
  frameSeen_ = world_.frame();
  while (!queue_.empty()) {
    Input in = queue_.front();
    queue_.pop_front();
    // A control shown since the last update phase starts before it is hit:
    // a press in the first frame it shows finds it ready.
    world_.startNew();
    deliver(in);
  }
}

namespace {
// Gives the node, not the component, because deliver() then calls every matching component on it.
// A Button that is not interactable does not match, so a press on it climbs on to its parents. A
// null start gives null.
template <class Pred>
Node* firstHandler(Node* n, Pred has) {
  for (; n; n = n->parent())
    for (auto& c : n->components())
      if (c->enabled() && has(*c)) return n;
  return nullptr;
}

bool raycastTarget(const Node& n) {
  if (auto* img = n.get<Image>(); img && img->enabled() && img->raycastTarget) return true;
  if (auto* t = n.get<Text>(); t && t->enabled() && t->raycastTarget) return true;
  return false;
}

// The point is brought into the node's own units, so a turned or scaled node is tested against its
// plain rectangle, edges included.
bool contains(const Node& n, Vec2 world) {
  Affine inv = n.worldMatrix().inverse();
  Vec2 l = inv.apply(world);
  Vec2 mn = n.rectMin(), s = n.rectSize();
  return l.x >= mn.x && l.x <= mn.x + s.x && l.y >= mn.y && l.y <= mn.y + s.y;
}

// Topmost first: the reverse of drawing order.
Node* hitIn(Node& n, Vec2 world) {
  if (!n.activeSelf()) return nullptr;
  // Children are drawn over their parent, so they are asked first. The parent's rectangle does not
  // limit them: a child that sticks out can still be hit.
  for (size_t i = n.childCount(); i-- > 0;)
    if (Node* h = hitIn(*n.children()[i], world)) return h;
  if (raycastTarget(n) && contains(n, world)) return &n;
  return nullptr;
}
}  // namespace

float canvasWidthFor(int ow, int oh) {
  // An output without area has no aspect ratio, and a zero height would divide by zero.
  if (ow <= 0 || oh <= 0) return kCanvasWidth;
  return std::clamp(kCanvasHeight * static_cast<float>(ow) / static_cast<float>(oh), kCanvasWidth,
                    kMaxCanvasWidth);
}

bool onCanvas(Vec2 p, float width) {
  return std::fabs(p.x) <= width * 0.5f && std::fabs(p.y) <= kCanvasHeight * 0.5f;
}

Vec2 clampToCanvas(Vec2 p, float width) {
  return {std::clamp(p.x, -width * 0.5f, width * 0.5f),
          std::clamp(p.y, -kCanvasHeight * 0.5f, kCanvasHeight * 0.5f)};
}

Node* EventSystem::hitTest(Vec2 canvas) const {
  // Nodes waiting beside the canvas (a tool before it slides in) are out of reach.
  if (!onCanvas(canvas, world_.canvasWidth())) return nullptr;
  Vec2 world{canvas.x / kCanvasPerWorld, canvas.y / kCanvasPerWorld};
  std::vector<Node*> roots;
  for (auto& r : world_.roots()) roots.push_back(r.get());
  auto order = [](Node* n) {
    auto* c = n->get<Canvas>();
    return c ? c->sortOrder : 0;
  };
  // Sorted upwards and walked from the back: orders 0, 5, 5 are asked as the second 5, the first
  // 5, then 0. The sort must be stable so that the later of two equal roots stays on top.
  std::stable_sort(roots.begin(), roots.end(), [&](Node* a, Node* b) { return order(a) < order(b); });
  for (size_t i = roots.size(); i-- > 0;)
    if (Node* h = hitIn(*roots[i], world)) return h;
  return nullptr;
}

bool EventSystem::reaches(Vec2 canvas) const {
  Node* hit = hitTest(canvas);
  return firstHandler(hit, [](Component& c) { return c.handlesPress(); }) ||
         firstHandler(hit, [](Component& c) { return c.handlesDrag(); });
}

void EventSystem::deliver(const Input& in) {
  auto each = [](Node* n, auto pred, auto fn) {
    if (!n) return;
    // A handler may destroy components or change the node's list, so pointers and ids are gathered
    // first. The id is checked before the pointer is used.
    std::vector<std::pair<Component*, uint64_t>> list;
    for (auto& c : n->components())
      if (c->enabled() && pred(*c)) list.emplace_back(c.get(), c->id());
    for (auto& [c, id] : list)
      if (Component::isLive(id) && c->enabled()) fn(*c);
  };
  auto press = [](Component& c) { return c.handlesPress(); };
  auto drag = [](Component& c) { return c.handlesDrag(); };
  auto click = [](Component& c) { return c.handlesClick(); };

  switch (in.kind) {
    case Input::BackDown:
      if (!backHeld_) backDownFrame_ = frameSeen_;
      backHeld_ = true;
      return;
    case Input::BackUp:
      backHeld_ = false;
      return;
    case Input::Down: {
      // A press in the letterbox beside the picture reaches nothing, nor do
      // its moves and release.
      if (!onCanvas(in.p, world_.canvasWidth())) {
        // Marks the coming release to be swallowed, but only when no press is being held;
        // otherwise the held press would lose its release.
        pressOutside_ = !down_;
        return;
      }
      if (!in.scripted && secondTapOnNewScreen(in.p)) {
        pressOutside_ = !down_;
        return;
      }
      pointer_ = in.p;
      down_ = true;
      downAt_ = in.p;
      dragging_ = false;
      Node* hit = hitTest(in.p);
      pressPtr_ = firstHandler(hit, press);
      dragPtr_ = firstHandler(hit, drag);
      Node* sel = pressPtr_ && pressPtr_->get<Button>() ? pressPtr_ : nullptr;
      selectedPtr_ = sel;
      // Called after the press, drag and selected nodes are set, so a handler already finds its
      // button selected and dropNode() can still clear them.
      each(pressPtr_, press, [](Component& c) { c.onPointerDown(); });
      return;
    }
    case Input::Move: {
      pointer_ = in.p;
      if (!down_ || !dragPtr_) return;
      if (!dragPtr_->activeInHierarchy()) return;
      if (!dragging_) {
        dragging_ = true;
        // A drag taken by another handler cancels the pending press and click.
        if (pressPtr_ && pressPtr_ != dragPtr_) {
          Node* p = pressPtr_;
          // Cleared before the call, so the release at the end of the drag does not reach this
          // node a second time or click it.
          pressPtr_ = nullptr;
          each(p, press, [](Component& c) { c.onPointerUp(); });
        }
        each(dragPtr_, drag, [](Component& c) { c.onBeginDrag(); });
      }
      each(dragPtr_, drag, [](Component& c) { c.onDrag(); });
      return;
    }
    case Input::Up: {
      // The exchange clears the mark either way. A swallowed release leaves upFrame_ and upAt_
      // alone, so ignored taps do not lengthen the second tap's time window.
      if (std::exchange(pressOutside_, false) && !down_) return;
      pointer_ = in.p;
      down_ = false;
      upAt_ = in.p;
      upFrame_ = frameSeen_;
      if (dragging_ && dragPtr_) each(dragPtr_, drag, [](Component& c) { c.onEndDrag(); });
      Node* pressed = pressPtr_;
      if (pressed) each(pressed, press, [](Component& c) { c.onPointerUp(); });
      if (pressed && pressed->alive() && pressed->activeInHierarchy()) {
        // Compares the handling nodes, not the nodes hit: pressing a button's label and releasing
        // on its picture is still a click. Sliding off first gives onPointerUp() but no click.
        Node* now = firstHandler(hitTest(in.p), press);
        if (now == pressed && pressed->get<Button>()) {
          selectedPtr_ = pressed;
          each(pressed, click, [](Component& c) { c.onClick(); });
        }
      }
      pressPtr_ = nullptr;
      dragPtr_ = nullptr;
      dragging_ = false;
      return;
    }
  }
}

// Collects all screens reported within one frame; a report in a later frame starts a new list. Ids
// are kept, so a destroyed screen leaves no dangling pointer.
void EventSystem::screenChanged(const Node* screen) {
  if (screenFrame_ != world_.frame()) screenIds_.clear();
  screenFrame_ = world_.frame();
  if (screen) screenIds_.push_back(screen->id());
}

// True only if the screen changed in or after the frame of the last release, the new press is
// close to it in time and place, and what it hits lies under a new screen. With a release in frame
// 100 and a change in 101, a press in 110 is 10 frames old; a change in 99 would not count.
bool EventSystem::secondTapOnNewScreen(Vec2 canvas) const {
  if (screenIds_.empty() || upFrame_ < 0 || screenFrame_ < upFrame_) return false;
  if (frameSeen_ - upFrame_ > world_.secondsToFrames(kSecondTapSeconds)) return false;
  if ((canvas - upAt_).length() > kSecondTapReach) return false;
  for (const Node* n = hitTest(canvas); n; n = n->parent())
    if (std::find(screenIds_.begin(), screenIds_.end(), n->id()) != screenIds_.end()) return true;
  return false;
}

// Leaves down_ as it is: the finger is still on the screen, and its moves and release then find no
// node to call.
void EventSystem::dropNode(const Node& n) {
  if (pressPtr_ == &n) pressPtr_ = nullptr;
  if (dragPtr_ == &n) {
    dragPtr_ = nullptr;
    dragging_ = false;
  }
  if (selectedPtr_ == &n) selectedPtr_ = nullptr;
  if (hitPtr_ == &n) hitPtr_ = nullptr;
}

}  // namespace pz
