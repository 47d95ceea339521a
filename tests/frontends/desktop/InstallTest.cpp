// Installing (cmake --install, staged under a temporary DESTDIR) puts the program on the PATH
// as a launcher that starts the bundle's binary, into the desktop's application menu with its
// icon, and the virtual feeder into the data-source folder.

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <sstream>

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
}
