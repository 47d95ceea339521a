// The scratch folder when another user holds its name and every fixed fallback: the program
// never writes into that user's folders (a planted link there would make it overwrite the
// user's own file, and the batch's pages would be readable there). It scans through a fresh
// private folder of its own instead.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "frontends/cli/CliFixture.h"

namespace e2e {
namespace {

using ScratchOwnerTest = CliFixture;

// A user id with no account: as good as a second user for the kernel's ownership checks.
uid_t unusedUid() {
  for (uid_t uid = 54321; uid < 64000; ++uid)
    if (!::getpwuid(uid)) return uid;
  return 0;
}

void giveTo(const std::string& path, uid_t uid) {
  ASSERT_EQ(::lchown(path.c_str(), uid, uid), 0) << path;
}

TEST_F(ScratchOwnerTest, AnotherUsersFoldersAreNeverWrittenInto) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving folders to a second user needs root";
  const uid_t other = unusedUid();
  ASSERT_NE(other, 0u);
  smallPages();
  const std::string tmpdir = tmp_.str() + "/tmpdir";
  fs::create_directories(tmpdir);
  const std::string victimFile = tmp_.str() + "/victim.txt";
  fbtest::writeFile(victimFile, "the other user's own file");
  giveTo(victimFile, other);

  // The configured name and both fixed fallbacks belong to the other user, open to all, with
  // links planted at the names of the scratch files.
  const std::vector<std::string> planted = {scratch(), runtime_ + "/ZelvoraTempImage",
                                            tmpdir + "/ZelvoraTempImage-0"};
  for (const std::string& folder : planted) {
    fs::create_directories(folder + "/MultiImage");
    for (const char* name : {"1.jpg", "ZFB_image.bmp", "MultiImage/Image_00001.jpg"}) {
      fs::create_symlink(victimFile, folder + "/" + name);
      giveTo(folder + "/" + name, other);
    }
    giveTo(folder + "/MultiImage", other);
    giveTo(folder, other);
    fs::permissions(folder, fs::perms::all);
  }

  CliRun r = run("feederbench-cli-e2",
                 {"format", "4", "folder", out_ + "/Scan", "scan", "save", "scan", "state"},
                 {{"TMPDIR", tmpdir}});
  EXPECT_RAN(r);
  EXPECT_EQ(fbtest::readFile(victimFile), "the other user's own file");
  for (const std::string& folder : planted) {
    EXPECT_EQ(names(folder), (std::vector<std::string>{"1.jpg", "MultiImage", "ZFB_image.bmp"}))
        << folder;
    EXPECT_EQ(names(folder + "/MultiImage"), (std::vector<std::string>{"Image_00001.jpg"}));
  }
  // The batch was saved, through a fresh private folder in the user's runtime folder.
  EXPECT_EQ(names(out_), (std::vector<std::string>{"Scan_00001.pdf"}));
  EXPECT_NE(r.err.find("Scratch folder in use: " + runtime_ + "/ZelvoraTempImage-"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(r.alerts().empty());
}

}  // namespace
}  // namespace e2e
