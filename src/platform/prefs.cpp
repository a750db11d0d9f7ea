#include "platform/prefs.h"

#include <SDL2/SDL_filesystem.h>
#include <SDL2/SDL_stdinc.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

namespace pz {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

enum class ReadResult { Missing, Read, Unreadable };

ReadResult readWhole(const std::string& path, std::string& out, int& err) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Unreadable;
  }
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      ::close(fd);
      return ReadResult::Unreadable;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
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

// Why the text is not a preference file, or nothing when it is one.
std::optional<std::string> parse(const std::string& text, std::map<std::string, int, std::less<>>& out) {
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
    if (!ok) return "the value of \"" + k + "\" is not an integer";
    out[k] = static_cast<int>(v.get<int64_t>());
  }
  return std::nullopt;
}

}  // namespace

FilePrefStore::FilePrefStore(std::string path, std::function<void(std::string_view)> log)
    : path_(std::move(path)), log_(std::move(log)) {
  load();
}

void FilePrefStore::load() {
  std::string text;
  int err = 0;
  switch (readWhole(path_, text, err)) {
    case ReadResult::Missing:
      return;  // a first run
    case ReadResult::Unreadable:
      putAside(std::string("the file cannot be read: ") + std::strerror(err));
      return;
    case ReadResult::Read:
      break;
  }
  std::map<std::string, int, std::less<>> read;
  if (auto why = parse(text, read)) {
    putAside(*why);
    return;
  }
  values_ = std::move(read);
}

void FilePrefStore::putAside(std::string_view reason) {
  std::string aside;
  std::error_code ec;
  for (int n = 1;; ++n) {
    aside = path_ + ".damaged-" + std::to_string(n);
    if (!fs::exists(aside, ec)) break;
  }
  fs::rename(path_, aside, ec);
  std::string line = "preferences: " + path_ + " was not usable (" + std::string(reason) + "); ";
  line += ec ? "it could not be moved aside (" + ec.message() + ")" : "kept it as " + aside;
  line += " and starting as on a first run";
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
  if (it == values_.end())
    values_.emplace(std::string(key), value);
  else
    it->second = value;
  int err = save();
  // One line when writing starts to fail, not one per write.
  if (err && !writeFailing_ && log_) log_("preferences: cannot write " + path_ + ": " + std::strerror(err));
  writeFailing_ = err != 0;
}

int FilePrefStore::save() {
  json j = json::object();
  for (auto& [k, v] : values_) j[k] = v;
  std::string text = j.dump(2) + "\n";

  fs::path dir = fs::path(path_).parent_path();
  std::error_code ec;
  if (!dir.empty() && !fs::is_directory(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) return ec.value();
  }
  std::string tmp = path_ + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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

std::string defaultDataDir() {
  if (char* p = SDL_GetPrefPath("pizzaiolo", "pizzaiolo")) {
    std::string s(p);
    SDL_free(p);
    while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
    return s;
  }
  const char* home = std::getenv("HOME");
  fs::path dir = fs::path(home && *home ? home : ".") / ".local" / "share" / "pizzaiolo";
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir.string();
}

}  // namespace pz
