/*
 * Checks the mapping from errno to status codes and the bounded reading of whole files. Paths of
 * different kinds are read through the text and the byte reader, which must agree on the status
 * code. Only regular files, or links to them, may be read, and a file beyond the limit is refused
 * rather than cut short. The last test confirms that the property-list and strings readers keep
 * the same rule.
 */
#include "platform/foundation/FileRead.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StringsTable.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using fb::StatusCode;

namespace {

// A full disk and an exhausted quota share one code, since both mean there is no room. EIO and
// EACCES fall into the general failure.
TEST(Status, ErrnoTable) {
  const std::pair<int, StatusCode> cases[] = {
      {0, StatusCode::Ok},
      {ENOENT, StatusCode::NotFound},
      {EEXIST, StatusCode::Exists},
      {ENOSPC, StatusCode::DiskFull},
      {EDQUOT, StatusCode::DiskFull},
      {ENOMEM, StatusCode::NoMemory},
      {EIO, StatusCode::Failed},
      {EACCES, StatusCode::Failed},
  };
  for (auto [error, code] : cases) {
    EXPECT_EQ(fb::statusCodeForErrno(error), code) << error;
    fb::Status status = fb::Status::fromErrno(error, "cannot write x");
    EXPECT_EQ(status.code(), code);
    EXPECT_EQ(status.ok(), error == 0);
    if (error != 0) {
      EXPECT_EQ(status.systemError(), error);
      // rfind with position 0 tests for a prefix. The text after it comes from the system and may
      // vary, so it isn't compared.
      EXPECT_EQ(status.message().rfind("cannot write x: ", 0), 0u) << status.message();
    }
  }
}

TEST(FileRead, WholeFilesOfEveryKindOfPath) {
  fbtest::TempDir dir;
  // The length is given so that the zero byte doesn't end the string. The content checks thus
  // cover zero bytes and bytes outside ASCII.
  const std::string binary("a\0b\xff", 4);
  fbtest::writeFile(dir.file("bin"), binary);
  fbtest::writeFile(dir.file("empty"), "");
  fs::create_symlink(dir.file("bin"), dir.file("link"));
  fs::create_symlink("/dev/zero", dir.file("zero"));
  // The FIFO has no writer, so an ordinary blocking open for reading would hang the test here.
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  struct {
    std::string path;
    StatusCode code;
    std::string content;
  } cases[] = {
      {dir.file("bin"), StatusCode::Ok, binary},
      {dir.file("empty"), StatusCode::Ok, ""},
      {dir.file("link"), StatusCode::Ok, binary},  // a link to a file reads the file
      {dir.file("missing"), StatusCode::NotFound, ""},
      {dir.str(), StatusCode::NotRegularFile, ""},
      // Neither blocks nor reads without end.
      {dir.file("fifo"), StatusCode::NotRegularFile, ""},
      {dir.file("zero"), StatusCode::NotRegularFile, ""},
  };
  for (const auto& c : cases) {
    auto text = fb::file::readFileText(c.path, fb::file::kSettingsReadLimit);
    EXPECT_EQ(text.status().code(), c.code) << c.path;
    if (text) {
      EXPECT_EQ(*text, c.content) << c.path;
    } else {
      EXPECT_FALSE(text.status().message().empty()) << c.path;
    }
    // With no limit, only the check of the file type can stop a read of /dev/zero.
    auto bytes = fb::file::readFileBytes(c.path, fb::file::kNoReadLimit);
    EXPECT_EQ(bytes.status().code(), c.code) << c.path;
    if (bytes) {
      EXPECT_EQ(std::string(bytes->begin(), bytes->end()), c.content) << c.path;
    }
  }
}

// The limit is inclusive: five bytes pass with a limit of 5 and fail with 4. A limit of 0 isn't
// taken to mean unlimited.
TEST(FileRead, TheBoundIsHeldExactly) {
  fbtest::TempDir dir;
  fbtest::writeFile(dir.file("f"), "12345");
  EXPECT_EQ(fb::file::readFileText(dir.file("f"), 5).value(), "12345");
  EXPECT_EQ(fb::file::readFileText(dir.file("f"), 4).status().code(), StatusCode::TooLarge);
  EXPECT_EQ(fb::file::readFileText(dir.file("f"), 0).status().code(), StatusCode::TooLarge);
  const std::string big(200000, 'b');  // past the first read's buffer
  fbtest::writeFile(dir.file("big"), big);
  EXPECT_EQ(fb::file::readFileText(dir.file("big"), big.size()).value(), big);
  EXPECT_EQ(fb::file::readFileText(dir.file("big"), big.size() - 1).status().code(),
            StatusCode::TooLarge);
}

TEST(FileRead, FilesThatDeclareNoSizeAreReadToTheirEnd) {
  // Files under /proc say 0 bytes but have contents.
  auto status = fb::file::readFileText("/proc/self/status", fb::file::kSettingsReadLimit);
  ASSERT_TRUE(status) << status.status().message();
  EXPECT_NE(status->find("Umask:"), std::string::npos);
  // The declared size of 0 would pass any limit, so the bound must also be held against the bytes
  // really read.
  EXPECT_EQ(fb::file::readFileText("/proc/self/status", 10).status().code(), StatusCode::TooLarge);
}

// The settings, language-table and property-list readers: a FIFO or a link to /dev/zero where a
// file should be reads as a missing file, at once.
TEST(FileRead, TheSettingsReadersTakeOnlyRegularFiles) {
  fbtest::TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir.file("zero"));
  fbtest::writeFile(dir.file("good.plist"), fb::plist::toXml({{"A", 1}}));
  fbtest::writeFile(dir.file("good.strings"), "\"OK\" = \"Fine\";\n");
  for (const char* name : {"fifo", "zero"}) {
    EXPECT_FALSE(fb::plist::readDictionaryFile(dir.file(name))) << name;
    EXPECT_FALSE(fb::readStringsFile(dir.file(name))) << name;
  }
  // The valid files show that both readers work, so the refusals above come from the kind of file
  // and not from a broken reader.
  EXPECT_EQ(
      fb::plist::integerFor(fb::plist::readDictionaryFile(dir.file("good.plist")).value(), "A"), 1);
  EXPECT_EQ(fb::readStringsFile(dir.file("good.strings")).value().at("OK"), "Fine");
}

}  // namespace
