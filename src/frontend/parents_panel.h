// ParentsPanel: the grown-ups' settings on the title, behind the parent gate
// (it opens even under child mode: it is how child mode is turned off). It
// holds the family's switches (child mode, asking first, the short story,
// less motion), the language and the music and sound switches; each switch
// shows its "on" mark while the thing it names is on. A switch the command
// line holds for this run, or the household's file locks, takes no taps and
// says why in a note in place of its hint.
#pragma once
#include <string>

#include "platform/component.h"

class ParentsPanel : public pz::ComponentOf<ParentsPanel> {
 public:
  pz::Node* panel = nullptr;
  pz::Node* musicOn = nullptr;
  pz::Node* cuesOn = nullptr;
  pz::Node* languageName = nullptr;  // the language chosen, in its own words

  void fields(pz::FieldVisitor& v) override;

  /// Bound to the title's corner button: the gate, then the panel.
  void Open();
  void Close();
  void ToggleChildMode();
  void ToggleParentGate();  // the "ask a grown-up first" switch
  void ToggleShortStory();
  void ToggleLessMotion();  // still title and map (the "reducedMotion" setting)
  void ToggleMusic();
  void ToggleCues();
  /// The next language: following the system, then each shipped one in turn.
  void NextLanguage();

 private:
  void show();
  std::string languageNamed();
  void flip(const char* key);
  void refresh();
};
