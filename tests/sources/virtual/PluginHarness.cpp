/*
 * Gives a test a feeder plugin loaded from its own bundle copy, the page rows to compare received
 * data with, and a capture of standard error. The settings and Info.plist are written first, then
 * the environment is redirected, and the plugin is loaded last, so it starts with everything in
 * place. Calls then go through the loaded plugin with the driver's application identity.
 */
#include "PluginHarness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "sources/virtual/GeneratedPage.h"
#include "support/BundleTree.h"

namespace fs = std::filesystem;
using namespace fb::virtualfeeder;

namespace fbtest {

LoadedFeeder::LoadedFeeder(std::optional<fb::plist::Dictionary> defaults,
                           const fb::plist::Dictionary& info, const std::string& bundleName) {
  bundle_ = copyBundleInto(dir_.file("sources"), FB_TEST_VIRTUAL_BUNDLE, bundleName);
  if (defaults) writeSourceDefaults(bundle_, *defaults);
  if (!info.empty()) {
    auto plist =
        fb::plist::readDictionaryFile(sourceInfoPath(bundle_)).value_or(fb::plist::Dictionary{});
    // Keys given by the test replace those of the same name; the rest of the copied Info.plist
    // stays.
    for (const auto& [k, v] : info) plist[k] = v;
    EXPECT_TRUE(fb::plist::writeDictionaryFile(sourceInfoPath(bundle_), plist));
  }
  ::mkdir(runtimeDir().c_str(), 0700);
  ::mkdir(dir_.file("home").c_str(), 0700);
  runtime_.emplace("XDG_RUNTIME_DIR", runtimeDir());
  home_.emplace("HOME", dir_.file("home"));
  plugin_.emplace(bundle_);
  self.Id = 77;
}

// The plugin goes before its private folders stop being the process's.
LoadedFeeder::~LoadedFeeder() {
  // Members are destroyed in reverse order, so without this reset home_ and runtime_ would be
  // restored while the plugin is still loaded.
  plugin_.reset();
}

TW_UINT16 LoadedFeeder::call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
  return plugin_->call(&app, dg, dat, msg, data);
}

double fix32(const TW_FIX32& f) {
  // Frac counts 65536ths: Whole 200 with Frac 32768 gives 200.5.
  return f.Whole + f.Frac / 65536.0;
}

PageGeometry geometryOf(const TW_IMAGEINFO& info) {
  PageGeometry g;
  g.width = info.ImageWidth;
  g.height = info.ImageLength;
  g.pixelType = static_cast<PixelType>(info.PixelType);
  g.xResolution = fix32(info.XResolution);
  g.yResolution = fix32(info.YResolution);
  return g;
}

std::vector<std::vector<std::uint8_t>> expectedRows(const PageGeometry& g, std::uint64_t number,
                                                    std::int64_t from, std::int64_t to) {
  // A negative end stands for the page height, so the default arguments give the whole page.
  if (to < 0) to = g.height;
  GeneratedPage page(g, number);
  std::vector<std::vector<std::uint8_t>> rows;
  for (std::int64_t y = from; y < to; ++y) {
    rows.emplace_back(static_cast<std::size_t>(g.bytesPerLine()));
    page.renderRow(y, rows.back().data());
  }
  return rows;
}

StderrCapture::StderrCapture() {
  path_ = dir_.file("stderr.txt");
  // Text buffered before the capture has to leave now, or it would end up in the captured file.
  std::fflush(stderr);
  saved_ = ::dup(2);
  int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ::dup2(fd, 2);
  ::close(fd);
}

StderrCapture::~StderrCapture() {
  std::fflush(stderr);
  if (saved_ >= 0) {
    ::dup2(saved_, 2);
    ::close(saved_);
  }
}

std::string StderrCapture::text() {
  // Flushing first makes the text complete even while the capture is still running.
  std::fflush(stderr);
  return readFile(path_);
}

}  // namespace fbtest
