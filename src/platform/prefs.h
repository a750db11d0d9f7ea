// The preference store on disk: integers under string keys in a small JSON
// file, rewritten whole on every change through a temporary file and a
// rename, so a crash or a power cut leaves the old file or the new one.
// Each write reads the file again under a lock on its folder and keeps the
// keys another copy of the game wrote there, and first writes the same text
// to the last good copy beside it (NAME.last-good). A file that cannot be
// read is kept aside and restored from that copy, with whatever can still be
// read of it on top; a value that is not an integer drops only its key.
#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"

namespace pz {

class FilePrefStore : public PrefStore {
 public:
  /// Opens (or, when missing, starts) the file at `path`; `log` receives
  /// one line when the file had to be put aside and one when it cannot be
  /// written. An empty path keeps the values in memory only.
  FilePrefStore(std::string path, std::function<void(std::string_view)> log);

  int getInt(std::string_view key, int fallback = 0) const override;
  /// Stores the value and, when it changed, rewrites the file before returning.
  void setInt(std::string_view key, int value) override;
  bool has(std::string_view key) const override;

  const std::string& path() const { return path_; }

 private:
  void load();
  int save();  // 0 or the errno of the failed step
  void mergeFromDisk();
  void reportWrite(int err);
  void putAside(std::string_view reason, const std::vector<std::string>& dropped, bool restored,
                size_t readable);

  std::string path_;
  std::function<void(std::string_view)> log_;
  std::map<std::string, int, std::less<>> values_;
  std::set<std::string, std::less<>> written_;  // keys this copy has set
  bool writeFailureLogged_ = false;
};

/// A household's defaults under a child's own settings: what the household
/// file (read once, never written) says is what a key holds until the child's
/// own store has it, and a key the file lists under "locked" holds the
/// household's value (or, without one, its own) and takes no writes.
class HouseholdPrefStore : public PrefStore {
 public:
  /// `path` "" is no household file; `log` hears one line about a file that
  /// cannot be used, and which keys it locks.
  HouseholdPrefStore(PrefStore& own, const std::string& path,
                     const std::function<void(std::string_view)>& log);

  int getInt(std::string_view key, int fallback = 0) const override;
  /// Ignored for a locked key.
  void setInt(std::string_view key, int value) override;
  bool has(std::string_view key) const override;
  bool locked(std::string_view key) const override;

 private:
  PrefStore& own_;
  std::map<std::string, int, std::less<>> defaults_;
  std::set<std::string, std::less<>> locked_;
};

/// The household file: pizzaiolo/settings.json in the first folder of
/// `xdgConfigDirs` (a colon-separated list; unset or empty means /etc/xdg;
/// relative entries are skipped) that holds one; "" when none does.
std::string householdFile(const char* xdgConfigDirs);

/// The base of per-user data: XDG_DATA_HOME when it is an absolute path,
/// otherwise the home folder's .local/share, the home taken from HOME or,
/// when that is unset, from the password database. Empty when neither.
std::string dataHome(const char* xdgDataHome, const char* home, const char* passwdHome);

/// The per-user data folder, dataHome()/pizzaiolo, created when missing,
/// with the files of an earlier version's folder moved in; `problem` says
/// why it cannot be used, and is empty when it can.
struct DataDir {
  std::string path;
  std::string problem;
};
DataDir defaultDataDir();
/// Moves prefs.json and settings.json from dir/pizzaiolo, where earlier
/// versions kept them, into dir, unless dir already has its own.
void moveEarlierData(const std::filesystem::path& dir);

}  // namespace pz
