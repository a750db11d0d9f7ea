// The descriptors this process holds open on files whose path contains a
// given text, and whether each would be closed when a browser is started.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pztest {

struct OpenFile {
  int fd;
  std::string target;
  bool closeOnExec;
};

inline std::vector<OpenFile> openFilesContaining(const std::string& part) {
  std::vector<OpenFile> out;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    std::string target = std::filesystem::read_symlink(e.path(), ec).string();
    if (ec || target.find(part) == std::string::npos) continue;
    int fd = std::stoi(e.path().filename().string());
    int flags = ::fcntl(fd, F_GETFD);
    out.push_back({fd, target, flags >= 0 && (flags & FD_CLOEXEC)});
  }
  return out;
}

}  // namespace pztest
