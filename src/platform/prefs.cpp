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

namespace pz {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

enum class ReadResult { Missing, Read, Unreadable };

// A preference file is a few hundred bytes; anything near this is not one.
constexpr off_t kMaxFileBytes = 64 * 1024;

// Reads only a regular file, never blocking (a FIFO in its place would hang
// the start) and never more than kMaxFileBytes (a link to /dev/zero).
ReadResult readWhole(const std::string& path, std::string& out, std::string& why) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    int err = errno;
    why = std::string("the file cannot be read: ") + std::strerror(err);
    return err == ENOENT || err == ENOTDIR ? ReadResult::Missing : ReadResult::Unreadable;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    why = "it is not a regular file";
    return ReadResult::Unreadable;
  }
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::string("the file cannot be read: ") + std::strerror(errno);
      ::close(fd);
      return ReadResult::Unreadable;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (static_cast<off_t>(out.size()) > kMaxFileBytes) {
      ::close(fd);
      why = "it is larger than " + std::to_string(kMaxFileBytes / 1024) + " KiB";
      return ReadResult::Unreadable;
    }
  }
  ::close(fd);
  return ReadResult::Read;
}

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

// Why the text is not a preference file at all, or nothing when it is one;
// keys whose values are not integers go into `dropped`, the rest are kept.
std::optional<std::string> parse(const std::string& text, std::map<std::string, int, std::less<>>& out,
                                 std::vector<std::string>& dropped) {
  if (text.empty()) return "the file is empty";
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) return "the file is not JSON";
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
  std::string text, why;
  switch (readWhole(path_, text, why)) {
    case ReadResult::Missing:
      return;  // a first run
    case ReadResult::Unreadable:
      putAside(why, {});
      return;
    case ReadResult::Read:
      break;
  }
  std::map<std::string, int, std::less<>> read;
  std::vector<std::string> dropped;
  if (auto whole = parse(text, read, dropped)) {
    putAside(*whole, {});
    return;
  }
  values_ = std::move(read);
  if (dropped.empty()) return;
  putAside("the value of " + quotedList(dropped) + (dropped.size() > 1 ? " are" : " is") + " not an integer",
           dropped);
  // The usable keys go back on disk at once: the game may quit before it writes anything.
  if (!values_.empty()) reportWrite(save());
}

void FilePrefStore::putAside(std::string_view reason, const std::vector<std::string>& dropped) {
  std::string aside;
  std::error_code ec;
  for (int n = 1;; ++n) {
    aside = path_ + ".damaged-" + std::to_string(n);
    if (!fs::exists(fs::symlink_status(aside, ec))) break;
  }
  fs::rename(path_, aside, ec);
  std::string line = "preferences: " + path_ + " was not usable (" + std::string(reason) + "); ";
  line += ec ? "it could not be moved aside (" + ec.message() + ")" : "kept it as " + aside;
  if (dropped.empty() || values_.empty()) line += " and starting as on a first run";
  else
    line +=
        ", keeping its other " + std::to_string(values_.size()) + " keys and dropping " + quotedList(dropped);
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
  std::string text, why;
  if (readWhole(path_, text, why) != ReadResult::Read) return;
  std::map<std::string, int, std::less<>> disk;
  std::vector<std::string> dropped;
  if (parse(text, disk, dropped)) return;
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

  std::string tmp = path_ + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return errno;
  int err = 0;
  if (!writeAll(fd, text) || ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(tmp.c_str(), path_.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(tmp.c_str());
    return err;
  }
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

}  // namespace pz
