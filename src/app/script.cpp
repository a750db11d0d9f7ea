/*
 * Flattens a script and its includes into one list of lines, in the order they are met. parseInto
 * splits a text line by line and hands each include to includeFile, which reads that file and
 * calls parseInto again, appending to the same list. Both share one Reading, whose stack finds
 * loops and whose totals cap the whole load. Any failure throws ScriptError and no list is
 * returned.
 */
#include "app/script.h"

#include <filesystem>
#include <sstream>

#include "platform/files.h"

namespace fs = std::filesystem;

namespace pz::app {

std::vector<std::string> splitLine(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool inWord = false, inQuote = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (inQuote) {
      // Other backslashes stay as written: "a\n" in quotes keeps both characters.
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
      // A moved-from string has no specified content, so it is cleared before the next word.
      cur.clear();
      // A # inside a word is kept: a#b is one argument.
      inWord = false;
    } else if (c == '#' && !inWord) {
      break;
    } else if (c == '"') {
      // Setting inWord here makes "" an empty argument, and ab"c d" the single word abc d.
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

// What one load has read so far, across every include: a file included
// twice by each of twenty files would otherwise be read a million times.
struct Reading {
  std::vector<std::string> stack;  // the files being read, outermost first
  size_t lines = 0;
  size_t bytes = 0;
};

void parseInto(const std::string& text, const std::string& fileName, const std::string& baseDir, Reading& r,
               std::vector<ScriptLine>& out);

void includeFile(const std::string& path, const std::string& from, Reading& r, std::vector<ScriptLine>& out) {
  std::error_code ec;
  // Resolves links and ".." so that one file spelled two ways has one key; if that fails, the path
  // as given serves.
  fs::path canon = fs::weakly_canonical(path, ec);
  std::string key = ec ? path : canon.string();
  // Only files still being read are on the stack, so including a file twice in a row is allowed.
  for (auto& s : r.stack)
    if (s == key) throw ScriptError(from + "include loop: " + path + " includes itself");
  if (r.stack.size() > 32) throw ScriptError(from + "includes nested too deeply");
  std::string text, why;
  if (!readFile(path, FileKind::Script, text, &why))
    throw ScriptError(from + "cannot read the script " + path + ": " + why);
  // Never reduced when a file ends: a file included twice counts twice.
  r.bytes += text.size();
  if (r.bytes > kMaxScriptBytes)
    throw ScriptError(from + "the script and its includes come to more than " +
                      std::to_string(kMaxScriptBytes >> 20) + " MiB");
  r.stack.push_back(key);
  parseInto(text, path, fs::path(path).parent_path().string(), r, out);
  // A throw skips this pop, which does no harm as the Reading ends with the load.
  r.stack.pop_back();
}

void parseInto(const std::string& text, const std::string& fileName, const std::string& baseDir, Reading& r,
               std::vector<ScriptLine>& out) {
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    std::string place = fileName + ":" + std::to_string(number) + ": ";
    // Counted before splitting, so blank and comment lines count too.
    if (++r.lines > kMaxScriptLines)
      throw ScriptError(place + "the script and its includes come to more than " +
                        std::to_string(kMaxScriptLines) + " lines");
    ScriptLine line;
    try {
      line.args = splitLine(raw);
    } catch (const ScriptError& e) {
      throw ScriptError(place + e.what());
    }
    // Guarantees args[0] for the code below and for compileCommand.
    if (line.args.empty()) continue;
    if (line.args[0] == "include") {
      if (line.args.size() != 2) throw ScriptError(place + "include wants one file name");
      fs::path p = line.args[1];
      // From scripts/a.txt, "b.txt" becomes scripts/b.txt; an absolute path stays as it is.
      if (p.is_relative() && !baseDir.empty()) p = fs::path(baseDir) / p;
      // The place goes along so that an unreadable file is reported at its include line.
      includeFile(p.string(), place, r, out);
      continue;
    }
    line.file = fileName;
    line.number = number;
    size_t a = raw.find_first_not_of(" \t");
    // Taken from the raw line, so quotes and a trailing comment remain in the text.
    line.text = raw.substr(a == std::string::npos ? 0 : a);
    while (!line.text.empty() && (line.text.back() == '\r' || line.text.back() == ' ')) line.text.pop_back();
    out.push_back(std::move(line));
  }
}

}  // namespace

std::vector<ScriptLine> parseScript(const std::string& text, const std::string& fileName,
                                    const std::string& baseDir) {
  Reading r;
  std::vector<ScriptLine> out;
  // The text itself has no stack entry; only the files it includes do.
  parseInto(text, fileName, baseDir, r, out);
  return out;
}

std::vector<ScriptLine> loadScript(const std::string& path) {
  Reading r;
  std::vector<ScriptLine> out;
  // No line includes the outermost file, so its errors carry no place in front.
  includeFile(path, "", r, out);
  return out;
}

}  // namespace pz::app
