/*
 * Flattens a script and its includes into one list of ScriptLines. parseInto splits each line and
 * appends it to `out`, or passes an include to includeFile, which reads that file and calls
 * parseInto again, so included lines land exactly where the include stood. Both share `stack`, the
 * files now being read, to detect loops. Errors leave as ScriptError, and the lines gathered so
 * far are dropped.
 */
#include "app/script.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace pz::app {

std::vector<std::string> splitLine(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool inWord = false, inQuote = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (inQuote) {
      if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
        cur += line[++i];
      } else if (c == '"') {
        inQuote = false;
      } else {
        cur += c;
      }
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      if (inWord) out.push_back(std::move(cur));
      cur.clear();
      // `inWord` rather than the length of `cur` tells whether a word exists, so "" still gives an
      // empty argument.
      inWord = false;
    } else if (c == '#' && !inWord) {
      break;
    } else if (c == '"') {
      // A quote may open inside a word: a"b c"d becomes the single argument ab cd.
      inQuote = inWord = true;
    } else {
      cur += c;
      inWord = true;
    }
  }
  if (inQuote) throw ScriptError("a double quote is not closed");
  if (inWord) out.push_back(std::move(cur));
  return out;
}

namespace {

void parseInto(const std::string& text, const std::string& fileName, const std::string& baseDir,
               std::vector<std::string>& stack, std::vector<ScriptLine>& out);

void includeFile(const std::string& path, const std::string& from, std::vector<std::string>& stack,
                 std::vector<ScriptLine>& out) {
  std::error_code ec;
  // Different spellings of one path must compare equal, or a loop would slip past the check below.
  fs::path canon = fs::weakly_canonical(path, ec);
  std::string key = ec ? path : canon.string();
  for (auto& s : stack)
    if (s == key) throw ScriptError(from + "include loop: " + path + " includes itself");
  // Checked before the push: 33 files can be open at once, and the next is refused.
  if (stack.size() > 32) throw ScriptError(from + "includes nested too deeply");
  // On some platforms a folder opens as a stream and reads as empty, so it is ruled out first.
  if (fs::is_directory(path, ec))
    throw ScriptError(from + "cannot read the script " + path + ": it is a folder");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScriptError(from + "cannot read the script " + path);
  std::stringstream ss;
  ss << in.rdbuf();
  stack.push_back(key);
  parseInto(ss.str(), path, fs::path(path).parent_path().string(), stack, out);
  // Popped once read, so a file may be included twice in a row, just not from within itself.
  stack.pop_back();
}

void parseInto(const std::string& text, const std::string& fileName, const std::string& baseDir,
               std::vector<std::string>& stack, std::vector<ScriptLine>& out) {
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    // Blank and comment lines count too, which keeps the numbers true to the file.
    ++number;
    std::string place = fileName + ":" + std::to_string(number) + ": ";
    ScriptLine line;
    try {
      line.args = splitLine(raw);
    } catch (const ScriptError& e) {
      throw ScriptError(place + e.what());
    }
    if (line.args.empty()) continue;
    if (line.args[0] == "include") {
      if (line.args.size() != 2) throw ScriptError(place + "include wants one file name");
      fs::path p = line.args[1];
      // An include of b.txt inside dir/a.txt opens dir/b.txt; an absolute name is used unchanged.
      if (p.is_relative() && !baseDir.empty()) p = fs::path(baseDir) / p;
      includeFile(p.string(), place, stack, out);
      continue;
    }
    line.file = fileName;
    line.number = number;
    size_t a = raw.find_first_not_of(" \t");
    line.text = raw.substr(a == std::string::npos ? 0 : a);
    while (!line.text.empty() && (line.text.back() == '\r' || line.text.back() == ' ')) line.text.pop_back();
    out.push_back(std::move(line));
  }
}

}  // namespace

std::vector<ScriptLine> parseScript(const std::string& text, const std::string& fileName,
                                    const std::string& baseDir) {
  // The stack starts without `fileName`, so a text including its own file is caught one level
  // later than in loadScript.
  std::vector<std::string> stack;
  std::vector<ScriptLine> out;
  parseInto(text, fileName, baseDir, stack, out);
  return out;
}

std::vector<ScriptLine> loadScript(const std::string& path) {
  std::vector<std::string> stack;
  std::vector<ScriptLine> out;
  includeFile(path, "", stack, out);
  return out;
}

}  // namespace pz::app
