/*
 * Builds a private bundle copy, points the environment at temporary folders, loads the library and
 * sends TWAIN triplets to its DS_Entry. The step methods all go through LoadedFeeder::call, and
 * receivePage repeats memory transfers to collect a page as rows that can be compared with those
 * of expectedRows. Answer fields are filled with marker values before a call, so a field the
 * source left alone stands out. The environment and standard error belong to the whole process, so
 * they are saved on construction and put back on destruction.
 */
#include "PluginHarness.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "sources/virtual/GeneratedPage.h"

namespace fs = std::filesystem;
using namespace fb::virtualfeeder;

namespace fbtest {

namespace {
// Copies the value, since a later setenv may invalidate the pointer from getenv. Unset and empty
// stay distinct: nullopt against an empty string.
std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}
void restore(const char* name, const std::optional<std::string>& value) {
  if (value)
    ::setenv(name, value->c_str(), 1);
  else
    ::unsetenv(name);
}
}  // namespace

// One-bit rows round up to whole bytes: 203 pixels give (203 + 7) / 8 = 26. Other types count one
// byte per sample, so 203 colour pixels give 609.
std::int64_t ReceivedPage::bytesPerLine() const {
  if (info.BitsPerPixel == 1) return (info.ImageWidth + 7) / 8;
  return static_cast<std::int64_t>(info.ImageWidth) * info.SamplesPerPixel;
}

// Failures here use EXPECT, because ASSERT returns from the function and cannot be used in a
// constructor. The settings and the environment are in place before dlopen, so code that runs on
// loading already sees them.
LoadedFeeder::LoadedFeeder(std::optional<fb::plist::Dictionary> defaults,
                           const fb::plist::Dictionary& info, const std::string& bundleName) {
  notifications().clear();
  fs::create_directories(dir_.path() / "sources");
  bundle_ = (dir_.path() / "sources" / bundleName).string();
  fs::copy(FB_TEST_VIRTUAL_BUNDLE, bundle_, fs::copy_options::recursive);
  if (defaults) {
    EXPECT_TRUE(fb::plist::writeDictionaryFile(settingsPath(), {{"Default", *defaults}}));
  }
  if (!info.empty()) {
    std::string infoPath = bundle_ + "/Versions/A/Resources/Info.plist";
    // New keys are laid over the shipped ones, so a key that `info` does not name keeps its value.
    auto plist = fb::plist::readDictionaryFile(infoPath).value_or(fb::plist::Dictionary{});
    for (const auto& [k, v] : info) plist[k] = v;
    EXPECT_TRUE(fb::plist::writeDictionaryFile(infoPath, plist));
  }
  ::mkdir(runtimeDir().c_str(), 0700);
  ::mkdir(dir_.file("home").c_str(), 0700);
  oldRuntime_ = env("XDG_RUNTIME_DIR");
  oldHome_ = env("HOME");
  ::setenv("XDG_RUNTIME_DIR", runtimeDir().c_str(), 1);
  ::setenv("HOME", dir_.file("home").c_str(), 1);

  auto infoPlist = fb::plist::readDictionaryFile(bundle_ + "/Versions/A/Resources/Info.plist");
  // The library's name is read from the plist. Without it the path ends in "missing", which is
  // meant not to load, and the checks below report it.
  auto binary = infoPlist ? fb::plist::stringFor(*infoPlist, "CFBundleExecutable") : std::nullopt;
  EXPECT_TRUE(binary);
  std::string path = bundle_ + "/Versions/A/" + binary.value_or("missing");
  // RTLD_LOCAL keeps the plugin's symbols out of the lookup of libraries loaded later, and
  // RTLD_NOW makes an unresolved symbol fail here instead of at its first use.
  handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(handle_, nullptr) << ::dlerror();
  if (handle_) entry_ = reinterpret_cast<DSENTRYPROC>(::dlsym(handle_, "DS_Entry"));
  EXPECT_NE(entry_, nullptr);

  app.Id = 1;
  app.ProtocolMajor = TWON_PROTOCOLMAJOR;
  app.ProtocolMinor = TWON_PROTOCOLMINOR;
  // The harness stands in for the manager and hands out the Id; notifications are matched against
  // it.
  self.Id = 77;
}

// The library goes first, while its folder still exists: dir_ is destroyed only after this body.
// The source is not disabled or closed here.
LoadedFeeder::~LoadedFeeder() {
  if (handle_) ::dlclose(handle_);
  restore("XDG_RUNTIME_DIR", oldRuntime_);
  restore("HOME", oldHome_);
}

TW_UINT16 LoadedFeeder::call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
  // 0xFFFF is no TWAIN return code, so after a failed load a test's comparison fails instead of a
  // null call crashing.
  if (!entry_) return 0xFFFF;
  return entry_(&app, dg, dat, msg, data);
}

TW_UINT16 LoadedFeeder::condition() {
  // TWCC_SUCCESS is 0, so a zeroed status could pass for an answer that was never written.
  TW_STATUS status{0xEEEE, 0xEEEE};
  EXPECT_EQ(call(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
  return status.ConditionCode;
}

TW_UINT16 LoadedFeeder::open() {
  TW_UINT16 rc = call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &self);
  if (rc != TWRC_SUCCESS) return rc;
  TW_ENTRYPOINT ep = recordingEntryPoint();
  return call(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &ep);
}

TW_UINT16 LoadedFeeder::enable() {
  TW_USERINTERFACE ui{0, 0, nullptr};
  return call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
}

TW_UINT16 LoadedFeeder::enableUiOnly() {
  TW_USERINTERFACE ui{1, 0, nullptr};
  return call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, &ui);
}

TW_UINT16 LoadedFeeder::disable() {
  TW_USERINTERFACE ui{0, 0, nullptr};
  return call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
}

TW_UINT16 LoadedFeeder::close() {
  return call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &self);
}

TW_UINT16 LoadedFeeder::endXfer(TW_UINT16* count) {
  TW_PENDINGXFERS pending{0xEEEE, {0}};
  TW_UINT16 rc = call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
  // The count is handed over even when the call fails; 0xEEEE then means it was not filled in.
  if (count) *count = pending.Count;
  return rc;
}

TW_UINT16 LoadedFeeder::reset() {
  TW_PENDINGXFERS pending{};
  return call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
}

TW_UINT16 LoadedFeeder::pendingCount() {
  TW_PENDINGXFERS pending{0xEEEE, {0}};
  EXPECT_EQ(call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
  return pending.Count;
}

// Sends DAT_IMAGEMEMXFER until a code other than TWRC_SUCCESS comes back, keeping each code and
// strip. The guard bytes lie behind the length told to the source, so an overrun changes them and
// not foreign memory, as long as it stays within 64 bytes.
ReceivedPage LoadedFeeder::receivePage(std::uint32_t bufferLength) {
  constexpr std::uint8_t kUnwritten = 0x5A;
  constexpr std::size_t kGuard = 64;
  ReceivedPage page;
  page.infoCode = call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &page.info);
  const std::int64_t line = page.bytesPerLine();
  if (bufferLength == 0)
    bufferLength = static_cast<std::uint32_t>(line * std::max<TW_INT32>(page.info.ImageLength, 1));
  std::vector<std::uint8_t> buffer(bufferLength + kGuard);
  for (int guard = 0; guard < 100000; ++guard) {
    // Refilled for each strip, or bytes of the one before would look like stray writes.
    std::memset(buffer.data(), kUnwritten, buffer.size());
    TW_IMAGEMEMXFER x;
    x.Compression = TWON_DONTCARE16;
    x.BytesPerRow = x.Columns = x.Rows = x.XOffset = x.YOffset = x.BytesWritten = TWON_DONTCARE32;
    x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    x.Memory.Length = bufferLength;
    x.Memory.TheMem = buffer.data();
    TW_UINT16 rc = call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
    page.codes.push_back(rc);
    page.strips.push_back(x);
    // With a length of 125 and 100 bytes reported, indexes 100 to 188 must still hold the marker.
    // The clamp keeps the guard checked even if the source reports too much, and an untouched
    // field counts as nothing written.
    std::size_t written =
        x.BytesWritten == TWON_DONTCARE32 ? 0 : std::min<std::size_t>(x.BytesWritten, bufferLength);
    for (std::size_t i = written; i < buffer.size(); ++i)
      if (buffer[i] != kUnwritten) page.wroteOutsideTheStrip = true;
    if (rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) {
      for (TW_UINT32 r = 0; r < x.Rows; ++r) {
        const std::uint8_t* row = buffer.data() + static_cast<std::size_t>(r) * x.BytesPerRow;
        page.rows.emplace_back(row, row + line);
        page.padding.emplace_back(row + line, row + x.BytesPerRow);
      }
    }
    if (rc != TWRC_SUCCESS) return page;
  }
  ADD_FAILURE() << "the page never ended";
  return page;
}

double fix32(const TW_FIX32& f) {
  // Frac counts 65536ths: Whole 300 and Frac 32768 give 300.5.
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

// Renders rows `from` up to but not including `to`; a negative `to` means the page's height. The
// same geometry and number must be given as the source used, or the pixels differ.
std::vector<std::vector<std::uint8_t>> expectedRows(const PageGeometry& g, std::uint64_t number,
                                                    std::int64_t from, std::int64_t to) {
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
  // Text still buffered belongs to the time before the capture, so it is flushed to the old target
  // first. Redirecting descriptor 2 itself also catches writes that bypass this process's stdio
  // buffer.
  std::fflush(stderr);
  saved_ = ::dup(2);
  int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ::dup2(fd, 2);
  ::close(fd);
}

StderrCapture::~StderrCapture() {
  // Flushed before descriptor 2 goes back, so late text ends in the file and not on the console.
  std::fflush(stderr);
  if (saved_ >= 0) {
    ::dup2(saved_, 2);
    ::close(saved_);
  }
}

std::string StderrCapture::text() {
  std::fflush(stderr);
  return readFile(path_);
}

}  // namespace fbtest
