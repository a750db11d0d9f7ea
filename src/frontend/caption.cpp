#include "frontend/caption.h"

#include "platform/components.h"
#include "platform/i18n.h"
#include "platform/node.h"

static const pz::Register<caption> reg("caption");

namespace {
// Typing goes by 16-bit units, as a reader counts characters; the text itself
// is UTF-8. A character outside the basic plane takes two units: the first
// adds nothing (half a character cannot be shown), the second the whole one.
std::vector<std::string> typingUnits(const std::string& s) {
  std::vector<std::string> units;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (i + len > s.size()) len = s.size() - i;
    if (len == 4) units.emplace_back();
    units.push_back(s.substr(i, len));
    i += len;
  }
  return units;
}
}  // namespace

void caption::fields(pz::FieldVisitor& v) {
  v.visit("txt", txt);
  v.visit("Quote", Quote);
}

// Emptied the moment the node shows, not a frame later when the caption
// starts: the frame it became active in would draw its whole text once.
void caption::onEnable() {
  if (started() || hidden_) return;
  if (pz::Text* t = node().get<pz::Text>()) {
    message_ = t->message();
    hidden_ = true;
    t->setText("");
  }
}

void caption::start() {
  txt = node().get<pz::Text>();
  if (!hidden_ || !txt->text.empty()) message_ = txt->message();
  Quote = pz::i18n::translate(message_);
  txt->setText("");
  startRoutine(DisplayText());
}

pz::Routine caption::DisplayText() {
  uint64_t language = pz::i18n::revision();
  std::vector<std::string> units = typingUnits(Quote);
  for (size_t index = 0; index < units.size(); ++index) {
    if (language != pz::i18n::revision()) {
      // Another language: go on in it from as far as this one had come.
      language = pz::i18n::revision();
      Quote = pz::i18n::translate(message_);
      units = typingUnits(Quote);
      std::string typed;
      for (size_t i = 0; i < index && i < units.size(); ++i) typed += units[i];
      txt->setText(typed);
      if (index >= units.size()) break;
    }
    txt->setText(txt->text + units[index]);
    co_await pz::wait(0.1);
  }
  // Typed out as it stands, it follows later changes of language like any text.
  if (txt->text == Quote) txt->setMessage(message_);
}
