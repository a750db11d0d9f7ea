// The preference store on disk: integers under string keys in a small JSON
// file, rewritten whole on every change through a temporary file and a
// rename, so a crash or a power cut leaves the old file or the new one.
// A file that cannot be read is kept aside and the store starts empty.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/services.h"

namespace pz {

class FilePrefStore : public PrefStore {
 public:
  /// Opens (or, when missing, starts) the file at `path`; `log` receives
  /// one line when the file had to be put aside or cannot be written.
  FilePrefStore(std::string path, std::function<void(std::string_view)> log);

  int getInt(std::string_view key, int fallback = 0) const override;
  /// Stores the value and, when it changed, rewrites the file before returning.
  void setInt(std::string_view key, int value) override;
  bool has(std::string_view key) const override;

  const std::string& path() const { return path_; }

 private:
  void load();
  int save();  // 0 or the errno of the failed step
  void putAside(std::string_view reason);

  std::string path_;
  std::function<void(std::string_view)> log_;
  std::map<std::string, int, std::less<>> values_;
  bool writeFailing_ = false;
};

/// The per-user data folder ("pizzaiolo"), created when missing.
std::string defaultDataDir();

}  // namespace pz
