/*
 * Lays the content's children out as equal pages, remembers the container position that belongs to
 * each, and moves the container between those positions. start() builds the positions, and paging
 * then indexes into them. Drags and buttons choose a target through LerpToPage, which only records
 * it; update() does the gliding frame by frame. During a glide _currentPage is already the target
 * page, while the dots follow the page nearest to the container.
 */
#include "motion/scroll_snap_rect.h"

#include <algorithm>

#include "platform/components.h"
#include "platform/node.h"
#include "platform/world.h"

static const pz::Register<ScrollSnapRect> reg("ScrollSnapRect",
                                              {{"NextScreen", &ScrollSnapRect::NextScreen},
                                               {"PreviousScreen", &ScrollSnapRect::PreviousScreen}});

namespace {
float squaredDistance(pz::Vec2 a, pz::Vec2 b) {
  pz::Vec2 d = a - b;
  return d.x * d.x + d.y * d.y;
}
}  // namespace

void ScrollSnapRect::fields(pz::FieldVisitor& v) {
  v.visit("startingPage", startingPage);
  v.visit("fastSwipeThresholdTime", fastSwipeThresholdTime);
  v.visit("fastSwipeThresholdDistance", fastSwipeThresholdDistance);
  v.visit("decelerationRate", decelerationRate);
  v.visit("prevButton", prevButton);
  v.visit("nextButton", nextButton);
  v.visitSprite("unselectedPage", unselectedPage);
  v.visitSprite("selectedPage", selectedPage);
  v.visit("pageSelectionIcons", pageSelectionIcons);
}

void ScrollSnapRect::log(const std::string& line) {
  if (auto* p = world().services().platform) p->log(line);
}

void ScrollSnapRect::start() {
  _scrollRectComponent = node().get<pz::ScrollRect>();
  _scrollRectRect = &node();
  _container = _scrollRectComponent->content;
  _pageCount = static_cast<int>(_container->childCount());

  if (_scrollRectComponent->horizontal && !_scrollRectComponent->vertical) {
    _horizontal = true;
  } else if (!_scrollRectComponent->horizontal && _scrollRectComponent->vertical) {
    _horizontal = false;
  } else {
    log("Confusing setting of horizontal/vertical direction. Default set to horizontal.");
    _horizontal = true;
  }
  _lerp = false;

  // SetPage reads the positions filled here, and InitPageSelection must precede the first dot
  // because it decides whether dots are shown and collects their images.
  SetPagePositions();
  SetPage(startingPage);
  InitPageSelection();
  if (_showPageSelection) SetPageSelection(_currentPage);

  if (nextButton)
    if (auto* b = nextButton->get<pz::Button>()) b->addListener(this, "NextScreen");
  if (prevButton)
    if (auto* b = prevButton->get<pz::Button>()) b->addListener(this, "PreviousScreen");
}

void ScrollSnapRect::SetPagePositions() {
  pz::Vec2 size = _scrollRectRect->rectSize();
  int s = static_cast<int>(_horizontal ? size.x : size.y);
  _fastSwipeThresholdMaxLimit = s;
  int length = s * _pageCount;
  if (_horizontal) {
    _container->sizeDelta = {static_cast<float>(length), 0};
    _container->setAnchoredPosition({static_cast<float>(length / 2), 0});
  } else {
    _container->sizeDelta = {0, static_cast<float>(length)};
    _container->setAnchoredPosition({0, static_cast<float>(length / 2)});
  }
  _pagePositions.clear();
  for (int i = 0; i < _pageCount; ++i) {
    // Three pages of 800 give length 2400 and offsets -800, 0 and 800, centred on the container.
    // Vertical pages negate the offset, so page 0 gets the highest y.
    int offset = i * s - length / 2 + s / 2;
    pz::Vec2 childPos =
        _horizontal ? pz::Vec2{static_cast<float>(offset), 0} : pz::Vec2{0, static_cast<float>(-offset)};
    _container->child(static_cast<size_t>(i))->setAnchoredPosition(childPos);
    _pagePositions.push_back(childPos * -1.f);
  }
}

void ScrollSnapRect::SetPage(int index) {
  index = std::clamp(index, 0, _pageCount - 1);
  _container->setAnchoredPosition(_pagePositions[static_cast<size_t>(index)]);
  _currentPage = index;
}

void ScrollSnapRect::LerpToPage(int index) {
  index = std::clamp(index, 0, _pageCount - 1);
  _lerpTo = _pagePositions[static_cast<size_t>(index)];
  _lerp = true;
  _currentPage = index;
}

void ScrollSnapRect::update() {
  if (!_lerp) return;
  // The step is a share of the remaining distance: rate 10 and a 0.016 s frame cover 16% of it.
  // The cap at 1 keeps a long frame from overshooting.
  float f = std::min(decelerationRate * world().dt(), 1.f);
  _container->setAnchoredPosition(pz::lerp(_container->anchoredPosition(), _lerpTo, f));
  // Such easing only approaches its target, so within half a unit (0.25 squared) the container is
  // put exactly on the page and the glide ends.
  if (squaredDistance(_container->anchoredPosition(), _lerpTo) < 0.25f) {
    _container->setAnchoredPosition(_lerpTo);
    _lerp = false;
    _scrollRectComponent->velocity = {0, 0};
  }
  if (_showPageSelection) SetPageSelection(GetNearestPage());
}

int ScrollSnapRect::GetNearestPage() const {
  pz::Vec2 at = _container->anchoredPosition();
  int nearest = _currentPage;
  float best = 0;
  for (int i = 0; i < static_cast<int>(_pagePositions.size()); ++i) {
    float d = squaredDistance(at, _pagePositions[static_cast<size_t>(i)]);
    // Page 0 seeds the minimum, and the strict comparison lets the lower index win a tie. With no
    // positions the current page is returned.
    if (i == 0 || d < best) {
      best = d;
      nearest = i;
    }
  }
  return nearest;
}

void ScrollSnapRect::onBeginDrag() {
  // Stops a running glide so update() does not pull against the finger. _currentPage keeps that
  // glide's target, so a quick swipe that interrupts a glide to page 1 counts from page 1.
  _lerp = false;
  // Before the ScrollRect moves the content by the first movement, so the
  // whole of the drag counts.
  _timeStamp = world().time();
  _startPosition = _container->anchoredPosition();
}

void ScrollSnapRect::onDrag() {
  if (_showPageSelection) SetPageSelection(GetNearestPage());
}

void ScrollSnapRect::onEndDrag() {
  pz::Vec2 at = _container->anchoredPosition();
  // Positive d means forward on both axes: content dragged towards lower x, or towards higher y in
  // a vertical view.
  float d = _horizontal ? _startPosition.x - at.x : at.y - _startPosition.y;
  float distance = std::abs(d);
  // With the default thresholds, 150 units in 0.2 s turn one page; the same drag in 0.5 s, or one
  // as long as a whole page, is judged by position below.
  if (world().time() - _timeStamp < fastSwipeThresholdTime &&
      static_cast<float>(fastSwipeThresholdDistance) < distance &&
      distance < static_cast<float>(_fastSwipeThresholdMaxLimit)) {
    LerpToPage(d > 0 ? _currentPage + 1 : _currentPage - 1);
  } else {
    // Pages may be spaced wider than they are drawn (on a wide screen): more
    // than half of the page the child sees turns it.
    int nearest = GetNearestPage();
    pz::Node* page = _pageCount > 0 ? _container->child(0) : nullptr;
    float seen = page ? (_horizontal ? page->rectSize().x : page->rectSize().y) : 0;
    // With pages 600 wide spaced 800 apart, a drag of 350 leaves the current page nearest (350 <
    // 400) but passes 300, so it turns. LerpToPage clamps a step past either end.
    if (nearest == _currentPage && seen > 0 && distance > seen / 2) nearest += d > 0 ? 1 : -1;
    LerpToPage(nearest);
  }
}

// Counts from the glide's target, so two quick presses advance two pages; on the last page the
// clamp holds it there.
void ScrollSnapRect::NextScreen() { LerpToPage(_currentPage + 1); }

void ScrollSnapRect::PreviousScreen() { LerpToPage(_currentPage - 1); }

void ScrollSnapRect::InitPageSelection() {
  _showPageSelection = !unselectedPage.empty() && !selectedPage.empty();
  if (!_showPageSelection) return;
  if (!pageSelectionIcons || static_cast<int>(pageSelectionIcons->childCount()) != _pageCount) {
    log("Different count of pages and selection icons - will not show page selection");
    _showPageSelection = false;
    return;
  }
  _previousPageSelectionIndex = -1;
  _pageSelectionImages.clear();
  for (size_t i = 0; i < pageSelectionIcons->childCount(); ++i) {
    pz::Image* image = pageSelectionIcons->child(i)->get<pz::Image>();
    if (!image) log("Page selection icon at position " + std::to_string(i) + " is missing Image component");
    // A missing image is stored as null to keep icon index equal to page index; SetPageSelection
    // skips nulls.
    _pageSelectionImages.push_back(image);
  }
}

void ScrollSnapRect::SetPageSelection(int index) {
  if (index == _previousPageSelectionIndex) return;
  if (_previousPageSelectionIndex >= 0)
    if (pz::Image* prev = _pageSelectionImages[static_cast<size_t>(_previousPageSelectionIndex)]) {
      prev->setSprite(unselectedPage);
      prev->setNativeSize();
    }
  if (pz::Image* now = _pageSelectionImages[static_cast<size_t>(index)]) {
    now->setSprite(selectedPage);
    now->setNativeSize();
  }
  _previousPageSelectionIndex = index;
}
