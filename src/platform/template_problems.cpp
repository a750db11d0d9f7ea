/*
 * Collects the faults found while templates load and words them for the person writing the JSON. A
 * Where carries the file, the JSON pointer and the scope, and Problems turns it with a message
 * into one line, kept once however often it is raised. The free functions supply the wording:
 * values are quoted or described in short form, and a misspelt name gets the nearest known one as
 * a suggestion.
 */
#include <algorithm>

#include "platform/internal/template_json.h"

namespace pz::tpl {

// Escapes a key as JSON Pointer requires, so a slash in a key isn't read as a new step: "a/b~c"
// becomes "/a~1b~0c".
std::string pointerStep(std::string_view key) {
  std::string s = "/";
  for (char c : key) {
    if (c == '~') s += "~0";
    else if (c == '/') s += "~1";
    else s += c;
  }
  return s;
}

Where Where::at(std::string_view key) const { return {file, ptr + pointerStep(key), scope}; }
Where Where::at(size_t index) const { return {file, ptr + "/" + std::to_string(index), scope}; }

// A pointer deep in a huge file is shown by its two ends.
static std::string shownPointer(const std::string& ptr) {
  // Up to 160 characters are shown whole, so the two ends never overlap.
  constexpr size_t kEnd = 80;
  if (ptr.size() <= 2 * kEnd) return ptr;
  return ptr.substr(0, kEnd) + "/.../" + ptr.substr(ptr.size() - kEnd) + " (" + std::to_string(ptr.size()) +
         " characters)";
}

void Problems::add(const Where& w, const std::string& what) {
  std::string line = paths_[w.file] + ": " + (w.ptr.empty() ? "" : shownPointer(w.ptr) + ": ") + what;
  addLine(std::move(line));
}

// Never returns. The message is recorded before the throw, so Impl::check can swallow Abandon
// without losing it.
void Problems::abandon(const Where& w, const std::string& what) {
  add(w, what);
  throw Abandon{};
}

void Problems::addLine(std::string line) {
  // Counts repeats too. Impl::check compares this count, so a template whose only fault was
  // already reported by another still counts as faulty.
  ++raised_;
  // A prefab used ten times reports its fault once.
  if (std::find(lines_.begin(), lines_.end(), line) == lines_.end()) lines_.push_back(std::move(line));
}

// A message shows a long string cut, with its length, never whole.
std::string quote(std::string_view s) {
  constexpr size_t kShown = 60;
  if (s.size() <= kShown) return "\"" + std::string(s) + "\"";
  return "\"" + std::string(s.substr(0, kShown)) + "...\" (" + std::to_string(s.size()) + " characters)";
}

std::string describe(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("a boolean (") + (j.get<bool>() ? "true" : "false") + ")";
    case Json::value_t::string:
      return "a string (" + quote(j.get_ref<const std::string&>()) + ")";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "a number (" + j.dump() + ")";
    default:
      return "an unreadable value";
  }
}

namespace {
// Levenshtein distance ignoring case, kept in one row: diag saves the upper-left value before
// row[j] is overwritten. "colr" to "color" gives 1.
size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t up = row[j];
      bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                  std::tolower(static_cast<unsigned char>(b[j - 1]));
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}
}  // namespace

std::string suggest(std::string_view word, const std::vector<std::string>& candidates) {
  if (word.size() > kMaxSuggestedWord) return "";  // no name is that long, and the distance is quadratic
  const std::string* best = nullptr;
  // The start value is one above the largest distance allowed: 2 for short words, a third of the
  // length for longer ones, so 4 for twelve letters. On a tie the first candidate stays.
  size_t bestD = std::max<size_t>(2, word.size() / 3) + 1;
  for (auto& c : candidates) {
    size_t d = editDistance(word, c);
    if (d < bestD) bestD = d, best = &c;
  }
  return best ? "; did you mean " + quote(*best) + "?" : "";
}

}  // namespace pz::tpl
