// ScrollSnapRect: turns the ScrollRect on the same node into a paged view.
// The content node's children become pages of the view's own size, laid out
// side by side in integer canvas units; a drag ends by gliding to a page (more
// than half of a page's own width turns it, even where the pages are spaced
// wider than they are drawn), a quick short swipe turns exactly one page, optional buttons turn pages and
// optional dots mark the current page. While the finger drags the ScrollRect
// moves the content; this component only watches and takes over at the end.
#pragma once
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace pz {
class Image;
class ScrollRect;
}  // namespace pz

class ScrollSnapRect : public pz::ComponentOf<ScrollSnapRect> {
 public:
  int startingPage = 0;
  float fastSwipeThresholdTime = 0.3f;
  int fastSwipeThresholdDistance = 100;
  float decelerationRate = 10;
  pz::Node* prevButton = nullptr;
  pz::Node* nextButton = nullptr;
  std::string unselectedPage, selectedPage;  // dot sprites; "" for none
  pz::Node* pageSelectionIcons = nullptr;

  void fields(pz::FieldVisitor& v) override;
  void start() override;
  void update() override;

  bool handlesDrag() const override { return true; }
  void onBeginDrag() override;
  void onDrag() override;
  void onEndDrag() override;

  void NextScreen();
  void PreviousScreen();
  /// Jumps to a page (clamped).
  void SetPage(int index);
  /// Glides to a page (clamped).
  void LerpToPage(int index);
  /// The first page whose position is nearest to the container's.
  int GetNearestPage() const;
  void SetPageSelection(int index);
  void SetPagePositions();
  void InitPageSelection();

  int currentPage() const { return _currentPage; }
  int pageCount() const { return _pageCount; }
  const std::vector<pz::Vec2>& pagePositions() const { return _pagePositions; }
  bool gliding() const { return _lerp; }
  bool showsPageSelection() const { return _showPageSelection; }

 private:
  void log(const std::string& line);

  pz::ScrollRect* _scrollRectComponent = nullptr;
  pz::Node* _scrollRectRect = nullptr;
  pz::Node* _container = nullptr;
  bool _horizontal = true;
  int _pageCount = 0;
  int _currentPage = 0;
  std::vector<pz::Vec2> _pagePositions;
  int _fastSwipeThresholdMaxLimit = 0;
  bool _lerp = false;
  pz::Vec2 _lerpTo;
  double _timeStamp = 0;
  pz::Vec2 _startPosition;
  bool _showPageSelection = false;
  int _previousPageSelectionIndex = -1;
  std::vector<pz::Image*> _pageSelectionImages;
};
