// An installation that belongs to root, used by an ordinary user: the program and the virtual
// feeder keep that user's choices in the user's own configuration folder, seeded from the
// installed files, and write nothing anywhere else. The user is played by uid/gid 65534
// (setpriv), so these tests run only as root and skip otherwise.

#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "frontends/cli/CliFixture.h"

namespace e2e {
namespace {

constexpr uid_t kUser = 65534;
const char* kSetpriv = "/usr/bin/setpriv";

// Every regular file under `folder` with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && !entry.is_symlink())
      files[entry.path().string()] = fbtest::readFile(entry.path().string());
  }
  return files;
}

void chownTree(const fs::path& folder, uid_t uid) {
  ASSERT_EQ(::lchown(folder.c_str(), uid, uid), 0) << folder;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    ASSERT_EQ(::lchown(entry.path().c_str(), uid, uid), 0) << entry.path();
}

class SharedInstallTest : public CliFixture {
 protected:
  void SetUp() override {
    if (::geteuid() != 0 || ::access(kSetpriv, X_OK) != 0)
      GTEST_SKIP() << "needs root and setpriv to play an ordinary user";
    CliFixture::SetUp();
    smallPages();
    // German (5) is the language the feeder's Setup switches to; the feeder starts in English.
    feeder({{"Language", std::int64_t(0)}, {"SetupLanguage", std::int64_t(5)}});

    // The installed tree: root's, readable by everyone, writable by nobody else. The program
    // itself is part of it, with the modules it loads beside it, as in an installation.
    fs::remove(bundle_ + "/Contents/Resources");
    fs::remove(bundle_ + "/Contents/Info.plist");
    const fs::path built = fs::path(FB_TEST_BUNDLE_DIR) / "Contents";
    fs::copy(built / "Resources", bundle_ + "/Contents/Resources", fs::copy_options::recursive);
    fs::copy_file(built / "Info.plist", bundle_ + "/Contents/Info.plist");
    fs::copy_file(built / "MACOS/feederbench-cli-e2", bundle_ + "/Contents/MACOS/feederbench-cli");
    fs::copy(built / "PlugIns", bundle_ + "/Contents/PlugIns", fs::copy_options::recursive);
    for (const auto& p : {tmp_.path(), fs::path(root_)})
      fs::permissions(p, fs::perms(0755), fs::perm_options::replace);
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      const bool folder = entry.is_directory();
      const bool program = entry.path().filename() == "feederbench-cli";
      fs::permissions(entry.path(), fs::perms(folder || program ? 0755 : 0644),
                      fs::perm_options::replace);
    }

    // The user's own folders: home, scratch ("/tmp" under the root), runtime, scan output.
    home_ = tmp_.str() + "/home";
    for (const std::string& folder : {home_, root_ + "/tmp", out_}) fs::create_directories(folder);
    for (const std::string& folder : {home_, root_ + "/tmp", runtime_, out_})
      chownTree(folder, kUser);
    installed_ = snapshot(root_);
    installed_.erase(installed_.lower_bound(root_ + "/tmp/"), installed_.end());
  }

  CliRun runAsUser(const std::vector<std::string>& words) {
    std::vector<std::string> args = {"--reuid=65534",
                                     "--regid=65534",
                                     "--clear-groups",
                                     "--",
                                     bundle_ + "/Contents/MACOS/feederbench-cli",
                                     "--root",
                                     root_,
                                     "--bundle",
                                     bundle_};
    args.insert(args.end(), words.begin(), words.end());
    return runPath(kSetpriv, args, {{"HOME", home_}, {"USER", "nobody"}, {"LOGNAME", "nobody"}});
  }

  std::string profileCopy() const { return home_ + "/.config/feederbench/ZvFeederBench_lng.plist"; }
  std::string feederCopy() const {
    return home_ + "/.config/feederbench/sources/Zelvora Virtual Feeder/zvscan.plist";
  }

  // No file of the installed tree changed, and every file or folder the user owns lies in one
  // of the user's own folders.
  void expectNothingWrittenOutside() {
    std::map<std::string, std::string> now = snapshot(root_);
    now.erase(now.lower_bound(root_ + "/tmp/"), now.end());
    EXPECT_EQ(now, installed_) << "the installed tree changed";
    const std::vector<std::string> own = {home_, root_ + "/tmp", runtime_, out_};
    for (const auto& entry : fs::recursive_directory_iterator(tmp_.path())) {
      struct stat st {};
      ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
      if (st.st_uid != kUser) continue;
      const std::string path = entry.path().string();
      bool inside = false;
      for (const std::string& folder : own) inside = inside || path.rfind(folder, 0) == 0;
      EXPECT_TRUE(inside) << "the user wrote " << path;
    }
  }

  std::string home_;
  std::map<std::string, std::string> installed_;
};

TEST_F(SharedInstallTest, ChoicesAndSetupSurviveARestartInTheUsersOwnFolder) {
  CliRun first = runAsUser({"folder", out_ + "/Invoice", "format", "4", "setup", "state"});
  EXPECT_RAN(first);
  // Setup's language is in force at once...
  ASSERT_EQ(first.states().size(), 1u);
  EXPECT_EQ(first.lastState()["fields"]["profileLanguage"], 5);
  EXPECT_EQ(first.lastState()["outlets"]["fileScan"]["title"], "Scannen");

  // ...and kept, with the folder and the format, in the user's copy of the profile.
  auto profile = fb::plist::readDictionaryFile(profileCopy());
  ASSERT_TRUE(profile) << first.err;
  const fb::plist::Dictionary* entry = fb::plist::dictionaryFor(*profile, "nobody/Virtual Feeder");
  if (!entry) {
    for (const auto& [key, value] : *profile)
      if (key.rfind("nobody/", 0) == 0) entry = value.dictionary();
  }
  ASSERT_TRUE(entry);
  EXPECT_EQ(fb::plist::stringFor(*entry, "SavePath"), out_ + "/Invoice");
  EXPECT_EQ(fb::plist::integerFor(*entry, "FileFormat"), 4);
  EXPECT_EQ(fb::plist::integerFor(*profile, "Language"), 5);

  // The feeder's own copy was seeded from the installed file (its keys are there) and got its
  // language back at the end, as the hand-over does with the installed file for root.
  auto feeder = fb::plist::readDictionaryFile(feederCopy());
  ASSERT_TRUE(feeder);
  const fb::plist::Dictionary* defaults = fb::plist::dictionaryFor(*feeder, "Default");
  ASSERT_TRUE(defaults);
  EXPECT_EQ(fb::plist::integerFor(*defaults, "Language"), 0);
  EXPECT_EQ(fb::plist::integerFor(*defaults, "SetupLanguage"), 5);
  EXPECT_EQ(fb::plist::integerFor(*defaults, "ImageWidth"), 400);
  struct stat st {};
  ASSERT_EQ(::stat(feederCopy().c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kUser);
  EXPECT_EQ(st.st_mode & 077, 0u) << "the copy is the user's alone";

  // The next start reads the user's copies: German, the folder, the format; and the feeder
  // scans with the settings of its user's copy (two pages, set there only).
  auto copy = *feeder;
  fb::plist::Dictionary changed = *defaults;
  changed["PageCount"] = std::int64_t(2);
  copy["Default"] = changed;
  ASSERT_TRUE(fb::plist::writeDictionaryFile(feederCopy(), copy));
  CliRun second = runAsUser({"state", "scan"});
  EXPECT_RAN(second);
  const nlohmann::json state = second.states().at(0);
  EXPECT_EQ(state["fields"]["profileLanguage"], 5);
  EXPECT_EQ(state["fields"]["profileFileformatSelect"], 4);
  EXPECT_EQ(state["outlets"]["currentSaveFolder"]["text"], out_ + "/Invoice");
  EXPECT_EQ(names(out_), std::vector<std::string>{"Invoice_00001.pdf"});
  EXPECT_EQ(fb::plist::integerFor(
                *fb::plist::dictionaryFor(*fb::plist::readDictionaryFile(feederCopy()), "Default"),
                "PageCount"),
            2);
  expectNothingWrittenOutside();
}

TEST_F(SharedInstallTest, ACorruptCopyIsReadAsNoneAndKeptBesideTheFreshOne) {
  fbtest::writeFile(profileCopy(), "not a property list");
  chownTree(home_, kUser);
  CliRun r = runAsUser({"folder", out_ + "/Batch", "state"});
  EXPECT_RAN(r);
  EXPECT_NE(r.err.find("Profile settings unreadable, defaults used: " + profileCopy()),
            std::string::npos)
      << r.err;
  EXPECT_EQ(fbtest::readFile(profileCopy() + ".unreadable"), "not a property list");
  auto profile = fb::plist::readDictionaryFile(profileCopy());
  ASSERT_TRUE(profile);
  EXPECT_TRUE(fb::plist::stringFor(*profile, "ScannerName"));
  expectNothingWrittenOutside();
}

}  // namespace
}  // namespace e2e
