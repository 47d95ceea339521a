/*
 * Checks that a private folder and a file name are joined into one path, and that a null lookup, a
 * failing lookup or an overlong path gives no value. The reason goes into the error string, which
 * the caller may leave out.
 */
#include <gtest/gtest.h>

#include <string>

#include "sources/common/DefaultTransferFile.h"

using namespace fb::sourcekit;

namespace {
PrivateFolderLookup folderAt(std::string folder) {
  return [folder](std::string*) -> std::optional<std::string> { return folder; };
}
}  // namespace

TEST(DefaultTransferFile, TheFileIsInThePrivateFolder) {
  EXPECT_EQ(defaultTransferFile(folderAt("/run/user/1000/fb"), "Page.bmp", nullptr),
            "/run/user/1000/fb/Page.bmp");
}

TEST(DefaultTransferFile, APathBeyondTheFieldIsRefusedNotCut) {
  const std::string fileName = "Page.tif";
  // "/" + folder + "/" + name: exactly 255 bytes fit, 256 do not.
  const std::string fits = "/" + std::string(255 - 2 - fileName.size(), 'f');
  // The name has 8 bytes, so the folder above has 1 + 245 = 246, and 246 + 1 + 8 = 255. This one
  // is a byte longer and reaches 256.
  const std::string tooLong = fits + "g";
  EXPECT_EQ(defaultTransferFile(folderAt(fits), fileName, nullptr)->size(), 255u);
  std::string error;
  EXPECT_EQ(defaultTransferFile(folderAt(tooLong), fileName, &error), std::nullopt);
  EXPECT_NE(error.find("too long"), std::string::npos) << error;
}

TEST(DefaultTransferFile, NoFolderGivesTheReason) {
  std::string error;
  // A null lookup is reported as a missing folder and is never called.
  EXPECT_EQ(defaultTransferFile(nullptr, "Page.bmp", &error), std::nullopt);
  EXPECT_EQ(error, "no private folder");

  // Cleared so that the previous reason cannot satisfy the next check.
  error.clear();
  PrivateFolderLookup failing = [](std::string* why) -> std::optional<std::string> {
    if (why) *why = "/home/u/.cache is not a private folder of this user";
    return std::nullopt;
  };
  EXPECT_EQ(defaultTransferFile(failing, "Page.bmp", &error), std::nullopt);
  EXPECT_EQ(error, "/home/u/.cache is not a private folder of this user")
      << "the folder's own reason is passed on";
  EXPECT_EQ(defaultTransferFile(failing, "Page.bmp", nullptr), std::nullopt)
      << "no place for a reason is fine";
}
