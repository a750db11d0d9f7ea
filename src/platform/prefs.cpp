#include "platform/prefs.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "platform/files.h"

namespace pz {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The last good copy beside each file: written before each replace, so a
// file that can no longer be read (one bad byte, a hand edit gone wrong) is
// restored from it.
std::string lastGoodOf(const std::string& path) { return path + ".last-good"; }

bool writeAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The rename is only durable once the folder's entry is on disk too.
void syncFolder(const fs::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

using Values = std::map<std::string, int, std::less<>>;

// A JSON integer that fits an int, written as JSON writes one: no leading
// zero, no plus, no fraction or exponent.
bool integerToken(std::string_view t, int& out) {
  size_t i = t.starts_with('-') ? 1 : 0;
  if (i >= t.size() || (t[i] == '0' && t.size() > i + 1)) return false;
  for (size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return false;
  if (t.size() - i > 11) return false;
  long long v = std::stoll(std::string(t));
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(v);
  return true;
}

// What can still be read of text that is not JSON: each top-level
// "key": value pair in order until the text stops making sense; a value that
// is not an integer drops only its key.
void readLeniently(std::string_view t, Values& out, std::vector<std::string>& dropped) {
  size_t i = 0;
  auto blank = [&] {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\n' || t[i] == '\r' || t[i] == '\t')) ++i;
  };
  // A string from its opening quote; false when it does not close.
  auto skipString = [&] {
    for (++i; i < t.size(); ++i) {
      if (t[i] == '\\') ++i;
      else if (t[i] == '"') return ++i, true;
    }
    return false;
  };
  blank();
  if (i >= t.size() || t[i] != '{') return;
  ++i;
  for (;;) {
    blank();
    if (i < t.size() && t[i] == ',') {  // a comma too many
      ++i;
      continue;
    }
    if (i >= t.size() || t[i] != '"') return;
    size_t keyAt = i;
    if (!skipString()) return;
    json key = json::parse(t.substr(keyAt, i - keyAt), nullptr, false);
    if (!key.is_string()) return;
    blank();
    if (i >= t.size() || t[i] != ':') return;
    ++i;
    blank();
    // The value runs to the comma or brace that ends it at this level.
    size_t valueAt = i;
    int depth = 0;
    while (i < t.size()) {
      char c = t[i];
      if (c == '"') {
        if (!skipString()) return;
        continue;
      }
      if (c == '{' || c == '[') ++depth;
      else if (c == '}' || c == ']') {
        if (depth == 0) break;
        --depth;
      } else if (c == ',' && depth == 0) {
        break;
      }
      ++i;
    }
    if (i >= t.size()) return;  // cut short: the value may be cut too
    std::string_view value = t.substr(valueAt, i - valueAt);
    while (!value.empty() &&
           (value.back() == ' ' || value.back() == '\n' || value.back() == '\r' || value.back() == '\t'))
      value.remove_suffix(1);
    const std::string& k = key.get_ref<const std::string&>();
    if (int v; integerToken(value, v)) out[k] = v;
    else dropped.push_back(k);
    if (t[i] == '}') return;
    ++i;
  }
}

// Why the text is not a preference file at all, or nothing when it is one;
// keys whose values are not integers go into `dropped`, the rest are kept.
// Text that is not JSON gives what can be read of it too.
std::optional<std::string> parse(const std::string& text, Values& out, std::vector<std::string>& dropped) {
  if (text.empty()) return "the file is empty";
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    readLeniently(text, out, dropped);
    return "the file is not JSON";
  }
  if (!j.is_object()) return "the file is not a JSON object of integers";
  for (auto& [k, v] : j.items()) {
    bool ok = v.is_number_integer();
    if (ok && v.is_number_unsigned()) ok = v.get<uint64_t>() <= std::numeric_limits<int>::max();
    if (ok && !v.is_number_unsigned()) {
      int64_t i = v.get<int64_t>();
      ok = i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max();
    }
    if (!ok) {
      dropped.push_back(k);
      continue;
    }
    out[k] = static_cast<int>(v.get<int64_t>());
  }
  return std::nullopt;
}

// A file read whole and as a preference file: nothing means it is one.
std::optional<std::string> readStore(const std::string& path, ReadOutcome& outcome, Values& out,
                                     std::vector<std::string>& dropped) {
  std::string text, why;
  outcome = readGuarded(path, FileKind::Preferences, text, why);
  if (outcome == ReadOutcome::Missing) return std::nullopt;
  if (outcome == ReadOutcome::Refused) return why;
  return parse(text, out, dropped);
}

// Writes the text to `path` through a temporary file made afresh: whatever a
// crash or an outsider left there (a FIFO, a link) is removed, never waited
// on or written through. 0 or the errno of the failed step.
int replaceFile(const std::string& path, const std::string& text) {
  std::string tmp = path + ".tmp";
  if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) return errno;
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) return errno;
  int err = 0;
  if (!writeAll(fd, text) || ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
  if (err) ::unlink(tmp.c_str());
  return err;
}

std::string quotedList(const std::vector<std::string>& keys) {
  std::string s;
  for (size_t i = 0; i < keys.size() && i < 5; ++i) s += (i ? ", \"" : "\"") + keys[i].substr(0, 40) + "\"";
  if (keys.size() > 5) s += " and " + std::to_string(keys.size() - 5) + " more";
  return s;
}

// Holds an advisory lock on the folder while a copy of the game reads, merges
// and writes its file, so two copies on one data folder never interleave.
class FolderLock {
 public:
  explicit FolderLock(const fs::path& dir) {
    fd_ = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

FilePrefStore::FilePrefStore(std::string path, std::function<void(std::string_view)> log)
    : path_(std::move(path)), log_(std::move(log)) {
  if (!path_.empty()) load();
}

void FilePrefStore::load() {
  ReadOutcome outcome;
  Values read;
  std::vector<std::string> dropped;
  std::optional<std::string> fault = readStore(path_, outcome, read, dropped);
  if (outcome == ReadOutcome::Missing) return;  // a first run
  if (!fault && dropped.empty()) {
    values_ = std::move(read);
    return;
  }
  // The file as a whole cannot be read: its last good copy comes back, and
  // what can still be read of the file goes on top (a key set since by hand).
  bool restored = false;
  if (fault) {
    ReadOutcome copyOutcome;
    Values good;
    std::vector<std::string> copyDropped;
    if (!readStore(lastGoodOf(path_), copyOutcome, good, copyDropped) && copyOutcome == ReadOutcome::Read &&
        !good.empty()) {
      values_ = std::move(good);
      restored = true;
    }
  }
  size_t readable = read.size();
  for (auto& [k, v] : read) values_[k] = v;
  std::string reason = fault ? *fault
                             : "the value of " + quotedList(dropped) + (dropped.size() > 1 ? " are" : " is") +
                                   " not an integer";
  putAside(reason, dropped, restored, readable);
  // The usable keys go back on disk at once: the game may quit before it writes anything.
  if (!values_.empty()) reportWrite(save());
}

void FilePrefStore::putAside(std::string_view reason, const std::vector<std::string>& dropped, bool restored,
                             size_t readable) {
  std::string aside;
  std::error_code ec;
  for (int n = 1;; ++n) {
    aside = path_ + ".damaged-" + std::to_string(n);
    if (!fs::exists(fs::symlink_status(aside, ec))) break;
  }
  fs::rename(path_, aside, ec);
  std::string line = "preferences: " + path_ + " was not usable (" + std::string(reason) + "); ";
  line += ec ? "it could not be moved aside (" + ec.message() + ")" : "kept it as " + aside;
  if (restored) {
    line += ", restored its last good copy " + lastGoodOf(path_);
    if (readable) line += " with the " + std::to_string(readable) + " keys still readable in it on top";
  } else if (values_.empty()) {
    line += " and starting as on a first run";
  } else {
    line += ", keeping the " + std::to_string(values_.size()) + " keys that could be read";
  }
  if (!dropped.empty() && !values_.empty()) line += " and dropping " + quotedList(dropped);
  if (log_) log_(line);
}

int FilePrefStore::getInt(std::string_view key, int fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

bool FilePrefStore::has(std::string_view key) const { return values_.find(key) != values_.end(); }

void FilePrefStore::setInt(std::string_view key, int value) {
  auto it = values_.find(key);
  if (it != values_.end() && it->second == value) return;
  if (it == values_.end()) values_.emplace(std::string(key), value);
  else it->second = value;
  written_.emplace(key);
  if (!path_.empty()) reportWrite(save());
}

void FilePrefStore::reportWrite(int err) {
  // One line for the life of the store: a failing disk, or a folder another
  // copy keeps changing, must not fill the log with a line a write.
  if (err && !writeFailureLogged_ && log_) {
    log_("preferences: cannot write " + path_ + ": " + std::strerror(err) +
         " (progress is kept until the game ends)");
    writeFailureLogged_ = true;
  }
}

void FilePrefStore::mergeFromDisk() {
  ReadOutcome outcome;
  Values disk;
  std::vector<std::string> dropped;
  if (readStore(path_, outcome, disk, dropped)) {
    // Damaged since it was read: what it held is in its last good copy.
    ReadOutcome copyOutcome;
    Values good;
    std::vector<std::string> copyDropped;
    if (!readStore(lastGoodOf(path_), copyOutcome, good, copyDropped))
      for (auto& [k, v] : good) disk.emplace(k, v);
  }
  // Another copy of the game wrote these: keep what this copy has not set itself.
  for (auto& [k, v] : disk)
    if (!written_.count(k)) values_[k] = v;
}

int FilePrefStore::save() {
  fs::path dir = fs::path(path_).parent_path();
  std::error_code ec;
  if (!dir.empty() && !fs::is_directory(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) return ec.value();
  }
  FolderLock lock(dir);
  mergeFromDisk();

  json j = json::object();
  for (auto& [k, v] : values_) j[k] = v;
  std::string text = j.dump(2) + "\n";
  // The copy first, as a journal: whichever of the two a crash leaves, one is whole.
  if (int err = replaceFile(lastGoodOf(path_), text)) return err;
  if (int err = replaceFile(path_, text)) return err;
  syncFolder(dir);
  return 0;
}

std::string dataHome(const char* xdgDataHome, const char* home, const char* passwdHome) {
  // The basedir rule: an empty or relative XDG_DATA_HOME counts as unset.
  if (xdgDataHome && xdgDataHome[0] == '/') return xdgDataHome;
  const char* h = home && home[0] == '/' ? home : passwdHome && passwdHome[0] == '/' ? passwdHome : nullptr;
  if (!h) return {};
  return (fs::path(h) / ".local" / "share").string();
}

DataDir defaultDataDir() {
  std::string passwd;
  if (struct passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) passwd = pw->pw_dir;
  std::string base = dataHome(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), passwd.c_str());
  if (base.empty()) return {{}, "no home folder is known (HOME is unset and the user has none)"};
  fs::path dir = fs::path(base) / "pizzaiolo";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir)) return {dir.string(), ec ? ec.message() : "it is not a folder"};
  moveEarlierData(dir);
  return {dir.string(), {}};
}

void moveEarlierData(const fs::path& dir) {
  // Earlier versions kept their files one folder deeper, in pizzaiolo/pizzaiolo.
  fs::path old = dir / "pizzaiolo";
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(old, ec))) return;
  for (const char* name : {"prefs.json", "settings.json"})
    if (fs::exists(fs::symlink_status(old / name, ec)) && !fs::exists(fs::symlink_status(dir / name, ec)))
      fs::rename(old / name, dir / name, ec);
  fs::remove(old, ec);  // only when nothing else is left in it
}

HouseholdPrefStore::HouseholdPrefStore(PrefStore& own, const std::string& path,
                                       const std::function<void(std::string_view)>& log)
    : own_(own) {
  if (path.empty()) return;
  auto say = [&](const std::string& line) {
    if (log) log("household settings " + path + ": " + line);
  };
  std::string text, why;
  if (readGuarded(path, FileKind::Preferences, text, why) != ReadOutcome::Read) {
    say(why + "; not used");
    return;
  }
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    say("not a JSON object; not used");
    return;
  }
  json locked = j.contains("locked") ? j["locked"] : json::array();
  j.erase("locked");
  std::vector<std::string> dropped;
  if (parse(j.dump(), defaults_, dropped) || !dropped.empty())
    say("the value of " + quotedList(dropped) + (dropped.size() > 1 ? " are" : " is") +
        " not an integer; left out");
  if (!locked.is_array()) {
    say("\"locked\" is not a list of keys; nothing is locked");
    return;
  }
  std::vector<std::string> names;
  for (auto& k : locked)
    if (k.is_string()) {
      locked_.insert(k.get<std::string>());
      names.push_back(k.get<std::string>());
    }
  if (!names.empty()) say("locks " + quotedList(names));
}

int HouseholdPrefStore::getInt(std::string_view key, int fallback) const {
  auto it = defaults_.find(key);
  if (locked(key) && it != defaults_.end()) return it->second;
  if (own_.has(key)) return own_.getInt(key, fallback);
  return it != defaults_.end() ? it->second : fallback;
}

void HouseholdPrefStore::setInt(std::string_view key, int value) {
  if (!locked(key)) own_.setInt(key, value);
}

bool HouseholdPrefStore::has(std::string_view key) const {
  return own_.has(key) || defaults_.count(key) != 0;
}

bool HouseholdPrefStore::locked(std::string_view key) const { return locked_.count(key) != 0; }

std::string householdFile(const char* xdgConfigDirs) {
  std::string dirs = xdgConfigDirs && *xdgConfigDirs ? xdgConfigDirs : "/etc/xdg";
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    start = end + 1;
    if (dir.empty() || dir[0] != '/') continue;
    fs::path file = fs::path(dir) / "pizzaiolo" / "settings.json";
    std::error_code ec;
    if (fs::exists(file, ec)) return file.string();
  }
  return "";
}

}  // namespace pz
