// caption: types the text of its own text node letter by letter, one
// character every 0.1 s, starting the first time the node is active. The
// text as authored in the template, in the language shown, is the text to type.
#pragma once
#include <string>

#include "platform/component.h"

namespace pz {
class Text;
}

class caption : public pz::ComponentOf<caption> {
 public:
  pz::Text* txt = nullptr;
  std::string Quote;

  void fields(pz::FieldVisitor& v) override;
  void onEnable() override;
  void start() override;

  /// Appends one character of Quote to the text every 0.1 s; a change of
  /// language goes on typing the new Quote.
  pz::Routine DisplayText();

 private:
  bool hidden_ = false;
  std::string message_;  // the authored English text, emptied from the node before it starts
};
