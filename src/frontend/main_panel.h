// MainPanel: the title menu's controller. It answers every title button by
// the selected control's name, plays the 57-second story of twelve panels
// (or, with the grown-ups' short story, 15 seconds of three of them) and
// shows the exit dialog when the back key is pressed on it.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/component.h"

class MainPanel : public pz::ComponentOf<MainPanel> {
 public:
  pz::Node* mainPanel = nullptr;
  pz::Node* storyPanel = nullptr;
  pz::Node* exitGame = nullptr;
  std::vector<pz::Node*> convo;  // the story's panels, named in story_slots.h

  void fields(pz::FieldVisitor& v) override;
  void start() override;
  void update() override;
  /// Hides the title's ways out under child mode and shows them again without it.
  void applyChildMode();

  /// Bound to every title button; the selected control's name picks the case.
  void onFuncbtn();
  /// Shows the exit dialog once for a back press that went down on the title
  /// with nothing over it; a press on the grown-ups' panel closes the panel.
  void OnBackKeyPressed();
  /// The story: one panel after another, then the selection map.
  pz::Routine Conversation();

 private:
  bool selectedIs(std::string_view name) const;
  /// Under child mode: the back key held for three seconds opens the gate, whose answer quits.
  void grownUpsQuit();
  int64_t backHeldSince_ = -1;  // the frame the back key went down; -1 up, -2 spent
};
