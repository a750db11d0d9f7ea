// The command line: what the player or a test asked the binary to do.
// Parsing never exits; a bad flag comes back as an error text for exit 2.
#pragma once
#include <string>
#include <vector>

namespace pz::app {

struct Options {
  bool windowed = false;  // default: full screen
  bool headless = false;
  double fps = 60;
  std::string dataDir;  // "" = the per-user data folder
  std::string script;
  bool autoplay = false;
  std::string launch;       // "" = the configured launch screen
  std::string screenshots;  // "" = the current folder
  std::string trace;
  bool childMode = false;     // nothing leads out of the game in this run
  bool parentGate = false;    // every way out asks a grown-up first, in this run
  bool noParentGate = false;  // every way out acts at once, in this run
  bool shortStory = false;    // the title's story in three of its panels, in this run
  std::string language;       // "" = the setting, else the system's
  bool help = false, version = false;
  int width = 0, height = 0;     // --size: 0 = the default (1024 x 768)
  bool benchFirstFrame = false;  // print the time of the first presented frame, then exit
  std::string benchPeakArt;      // "": off; else the file that gets the textures held at the memory peak
};

struct ParsedArgs {
  Options options;
  std::string error;  // non-empty: the message for exit code 2
};

ParsedArgs parseArgs(const std::vector<std::string>& args);
std::string usageText();

}  // namespace pz::app
