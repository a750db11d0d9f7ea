// readFile, which every file the game reads goes through: the whole file,
// byte for byte, past its read buffer and through NUL bytes; false for what
// cannot be read as a file, and for a file past its kind's limit.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class ReadFile : public ::testing::Test {
 protected:
  // One folder a process: ctest runs each test in its own, in parallel.
  fs::path dir = fs::temp_directory_path() / ("pz_read_file_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
  std::string write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return (dir / name).string();
  }
};

TEST_F(ReadFile, ReadsEveryByteOfFilesOfAnySize) {
  std::string big;
  for (int i = 0; i < 200000; ++i) big.push_back(static_cast<char>(i * 7 % 256));  // NULs included
  struct Case {
    const char* label;
    std::string bytes;
  } cases[] = {{"empty", ""},
               {"one byte", "x"},
               {"text", "<svg viewBox=\"0 0 10 10\"/>\n"},
               {"a NUL inside", std::string("a\0b", 3)},
               {"three read buffers and more", big}};
  for (const Case& c : cases) {
    std::string out = "left over";
    EXPECT_TRUE(pz::readFile(write("f", c.bytes), pz::FileKind::Sprite, out)) << c.label;
    EXPECT_EQ(out, c.bytes) << c.label;
  }
}

TEST_F(ReadFile, FailsOnWhatIsNoReadableFile) {
  std::string out = "left over";
  std::string why;
  EXPECT_EQ(pz::readGuarded((dir / "missing.svg").string(), pz::FileKind::Sprite, out, why),
            pz::ReadOutcome::Missing);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(pz::readGuarded(dir.string(), pz::FileKind::Sprite, out, why), pz::ReadOutcome::Refused);
  EXPECT_EQ(why, "it is a folder");
  EXPECT_TRUE(out.empty());
}

// Each kind has its limit: a byte past it is refused and says the limit.
TEST_F(ReadFile, EachKindStopsAtItsLimit) {
  for (auto kind : {pz::FileKind::Preferences, pz::FileKind::Catalogue, pz::FileKind::Sprite}) {
    std::string out, why;
    std::string at = write("f", std::string(pz::maxBytes(kind), 'a'));
    EXPECT_EQ(pz::readGuarded(at, kind, out, why), pz::ReadOutcome::Read);
    EXPECT_EQ(out.size(), pz::maxBytes(kind));
    at = write("f", std::string(pz::maxBytes(kind) + 1, 'a'));
    EXPECT_EQ(pz::readGuarded(at, kind, out, why), pz::ReadOutcome::Refused);
    EXPECT_EQ(why, "it is larger than " + pz::limitText(kind));
    EXPECT_TRUE(out.empty());
  }
}

}  // namespace
