// The one way the game reads a file: a regular file only, opened without
// blocking (a FIFO in its place would hang the start for ever), never more
// than the limit of its kind (a link to /dev/zero would fill the memory), and
// a short reason when it is refused, for the one line its caller writes.
#pragma once
#include <cstddef>
#include <string>

namespace pz {

/// What a file is read as; each kind has its own size limit (maxBytes).
enum class FileKind {
  Script,       // a scenario file or one it includes
  Template,     // a screen template (assets/scenes)
  Sprite,       // an SVG picture
  Catalogue,    // a compiled translation (.mo)
  Preferences,  // prefs.json, settings.json and their last good copies
  Font,         // a TrueType font
};

/// The most bytes a file of that kind may hold.
size_t maxBytes(FileKind kind);
/// The limit in words: "1 MiB", "64 KiB".
std::string limitText(FileKind kind);

enum class ReadOutcome { Read, Missing, Refused };

/// Reads the file at `path` whole into `out` (emptied first). Missing: there
/// is no such file (`why` gives the system's words); Refused: it is not a
/// regular file, cannot be read, or is larger than maxBytes(kind), and `why`
/// says which ("it is not a regular file", "it is larger than 1 MiB").
ReadOutcome readGuarded(const std::string& path, FileKind kind, std::string& out, std::string& why);

/// The same checks for a file read as it is used (a font): an open,
/// close-on-exec descriptor of it, or -1 with `why` set.
int openGuarded(const std::string& path, FileKind kind, std::string& why);

/// readGuarded for callers that only need to know whether it was read.
bool readFile(const std::string& path, FileKind kind, std::string& out, std::string* why = nullptr);

}  // namespace pz
