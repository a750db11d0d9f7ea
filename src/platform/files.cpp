#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pz {

size_t maxBytes(FileKind kind) {
  constexpr size_t KiB = 1024, MiB = 1024 * KiB;
  switch (kind) {
    case FileKind::Script:
      return 16 * MiB;  // a million lines of commands, written out
    case FileKind::Template:
      return 16 * MiB;  // the largest screen is tens of KiB; a string past 4,096 characters is told as such
    case FileKind::Sprite:
      return 1 * MiB;  // the largest picture is about 20 KiB
    case FileKind::Catalogue:
      return 1 * MiB;  // a language is a few KiB
    case FileKind::Preferences:
      return 64 * KiB;  // a few hundred bytes
    case FileKind::Font:
      return 16 * MiB;  // Andika is under 1 MiB
  }
  return 0;
}

std::string limitText(FileKind kind) {
  size_t b = maxBytes(kind);
  return b >= 1024 * 1024 ? std::to_string(b / (1024 * 1024)) + " MiB" : std::to_string(b / 1024) + " KiB";
}

namespace {

// Opens without blocking (a FIFO's open waits for a writer) and keeps only a
// regular file within the limit; -1 otherwise, with the outcome and why.
int openChecked(const std::string& path, FileKind kind, ReadOutcome& outcome, std::string& why,
                size_t& size) {
  why.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    int err = errno;
    why = std::strerror(err);
    outcome = err == ENOENT || err == ENOTDIR ? ReadOutcome::Missing : ReadOutcome::Refused;
    return -1;
  }
  outcome = ReadOutcome::Refused;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    why = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
    return -1;
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes(kind)) {
    ::close(fd);
    why = "it is larger than " + limitText(kind);
    return -1;
  }
  outcome = ReadOutcome::Read;
  size = static_cast<size_t>(st.st_size);
  return fd;
}

}  // namespace

int openGuarded(const std::string& path, FileKind kind, std::string& why) {
  ReadOutcome outcome;
  size_t size = 0;
  return openChecked(path, kind, outcome, why, size);
}

ReadOutcome readGuarded(const std::string& path, FileKind kind, std::string& out, std::string& why) {
  out.clear();
  ReadOutcome outcome;
  size_t size = 0;
  int fd = openChecked(path, kind, outcome, why, size);
  if (fd < 0) return outcome;
  const size_t limit = maxBytes(kind);
  out.reserve(size);
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::strerror(errno);
      ::close(fd);
      out.clear();
      return ReadOutcome::Refused;
    }
    if (n == 0) break;
    // The size may have grown since fstat (a file still being written).
    if (out.size() + static_cast<size_t>(n) > limit) {
      ::close(fd);
      out.clear();
      why = "it is larger than " + limitText(kind);
      return ReadOutcome::Refused;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return ReadOutcome::Read;
}

bool readFile(const std::string& path, FileKind kind, std::string& out, std::string* why) {
  std::string w;
  bool ok = readGuarded(path, kind, out, w) == ReadOutcome::Read;
  if (why) *why = std::move(w);
  return ok;
}

}  // namespace pz
