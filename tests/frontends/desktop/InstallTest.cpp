// Installing (cmake --install, staged under a temporary DESTDIR) puts the program on the PATH
// as a launcher that starts the bundle's binary, into the desktop's application menu with its
// icon, the modules the programs load on demand into the bundle beside them, and the virtual
// feeder into the data-source folder.

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/BundleTree.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(Install, LaunchesFromThePathAndTheApplicationMenu) {
  fbtest::TempDir stage;
  QProcess install;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DESTDIR", QString::fromStdString(stage.str()));
  install.setProcessEnvironment(env);
  install.start("cmake", {"--install", FB_TEST_BUILD_DIR, "--prefix", "/usr/local"});
  ASSERT_TRUE(install.waitForFinished(300000));
  ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

  const fs::path prefix = stage.path() / "usr/local";
  const fs::path launcher = prefix / "bin/feederbench";
  const fs::path binary = prefix / "lib/feederbench/FeederBench.app/Contents/MACOS/feederbench";
  ASSERT_TRUE(fs::exists(launcher));
  EXPECT_NE(fs::status(launcher).permissions() & fs::perms::others_exec, fs::perms::none);
  EXPECT_TRUE(fs::exists(binary));
  EXPECT_TRUE(fs::exists(prefix / "lib/feederbench/FeederBench.app/Contents/Resources/de.lproj"));
  EXPECT_TRUE(fs::exists(stage.path() / "Library/Image Capture/TWAIN Data Sources" /
                         "Zelvora Virtual Feeder.ds/Versions/A/zvscan.plist"));

  const std::string entry = readText(prefix / "share/applications/feederbench.desktop");
  EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
  EXPECT_NE(entry.find("\nExec=feederbench\n"), std::string::npos);
  EXPECT_NE(entry.find("\nIcon=feederbench\n"), std::string::npos);
  EXPECT_NE(entry.find("\nComment[de]="), std::string::npos);
  QImage icon(QString::fromStdString(
      (prefix / "share/icons/hicolor/256x256/apps/feederbench.png").string()));
  EXPECT_EQ(icon.size(), QSize(256, 256));
  QImage small(
      QString::fromStdString((prefix / "share/icons/hicolor/48x48/apps/feederbench.png").string()));
  EXPECT_EQ(small.size(), QSize(48, 48));

  // The launcher reaches the bundle's program, which says that it has no display here.
  QProcess run;
  QProcessEnvironment bare;
  bare.insert("PATH", "/usr/bin:/bin");
  bare.insert("HOME", QString::fromStdString(stage.str()));
  run.setProcessEnvironment(bare);
  run.start(QString::fromStdString(launcher.string()), {});
  ASSERT_TRUE(run.waitForFinished(60000));
  EXPECT_EQ(run.exitCode(), 1);
  EXPECT_NE(run.readAllStandardError().indexOf("no display"), -1);

  // The installed command-line program finds its PDF module in the installed bundle: a
  // multi-page PDF of small pages from the installed feeder, on a root of its own.
  const fs::path bundle = prefix / "lib/feederbench/FeederBench.app";
  for (const char* module : {"PdfEngine.so", "TextRecognition.so"})
    EXPECT_TRUE(fs::is_regular_file(bundle / "Contents/PlugIns" / module)) << module;
  fbtest::TempDir root;
  const std::string feeder = fbtest::copyBundleInto(
      fbtest::sourcesFolderUnder(root.str()),
      (stage.path() / "Library/Image Capture/TWAIN Data Sources" / fbtest::kFeederBundle).string());
  fbtest::mergeSourceDefaults(feeder, {{"ImageWidth", std::int64_t(200)},
                                       {"ImageLength", std::int64_t(300)},
                                       {"PageCount", std::int64_t(2)}});
  fs::create_directories(root.path() / "run");
  fs::permissions(root.path() / "run", fs::perms::owner_all, fs::perm_options::replace);
  QProcess scan;
  QProcessEnvironment scanEnv;
  scanEnv.insert("PATH", "/usr/bin:/bin");
  scanEnv.insert("HOME", QString::fromStdString(root.str()));
  scanEnv.insert("XDG_RUNTIME_DIR", QString::fromStdString((root.path() / "run").string()));
  scan.setProcessEnvironment(scanEnv);
  const std::string out = root.str() + "/out";
  scan.start(QString::fromStdString((bundle / "Contents/MACOS/feederbench-cli").string()),
             {"--root", QString::fromStdString(root.str()), "--bundle",
              QString::fromStdString(bundle.string()), "format", "4", "folder",
              QString::fromStdString(out + "/Scan"), "scan"});
  ASSERT_TRUE(scan.waitForFinished(120000));
  EXPECT_EQ(scan.exitCode(), 0) << scan.readAllStandardOutput().toStdString()
                                << scan.readAllStandardError().toStdString();
  EXPECT_TRUE(fs::is_regular_file(out + "/Scan_00001.pdf"));
}
