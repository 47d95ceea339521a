// A data source written against the source kit alone, as a third party would write one: a
// feeder of "PageCount" grey pages (3 when the settings file says nothing), each a left-to-right
// ramp whose first row holds its page number, delivered by buffered memory transfer. The kit
// answers everything else: states, checks, identity, setup, pending counts, notices.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/foundation/Console.h"
#include "sources/common/DataSource.h"
#include "sources/common/LenientSettings.h"
#include "sources/common/PluginEntry.h"
#include "sources/common/SettingsFile.h"

namespace {

using namespace fb::sourcekit;

constexpr std::int64_t kWidth = 64, kHeight = 48;

class GradientSource final : public DataSource {
 public:
  explicit GradientSource(const std::string& contents)
      : DataSource({"Gradient Example", contents, nullptr, TWFF_BMP}) {}

 private:
  IdentityNames identityNames() const override {
    return identityNamesFrom(infoPlistPath(), {"Example Maker", "Examples", "Gradient Example"},
                             FamilyFromInfo::Kept);
  }

  Result open() override { return ok(); }

  Result startBatch(BatchStart) override {
    pages_ = 3;
    auto defaults = readDefaults(settingsPath(), name(), "using 3 pages");
    auto refuse = [this](const std::string& key, const fb::plist::Value& v, const std::string&) {
      fb::consolef("%s: %s %s refused", name().c_str(), key.c_str(), describeValue(v).c_str());
    };
    if (defaults)
      if (auto n = readInteger(*defaults, "PageCount", 0, 100, refuse)) pages_ = *n;
    page_ = 1;
    row_ = 0;
    return pages_ > 0 ? ok() : failure(TWCC_NOMEDIA);
  }

  Result describePage(PageDescription& page) override {
    page.xResolution = page.yResolution = 100;
    page.width = kWidth;
    page.height = kHeight;
    return ok();  // 8-bit grey is the description's default
  }

  void memoryBuffers(TW_SETUPMEMXFER& b) override {
    b.MinBufSize = kWidth;
    b.Preferred = b.MaxBufSize = kWidth * kHeight;
  }

  PageAnswer strip(TW_IMAGEMEMXFER& x) override {
    const std::int64_t rows = std::min<std::int64_t>(x.Memory.Length / kWidth, kHeight - row_);
    if (!x.Memory.TheMem || rows <= 0) return {failure(TWCC_BADVALUE), false};
    auto* out = static_cast<std::uint8_t*>(x.Memory.TheMem);
    for (std::int64_t r = 0; r < rows; ++r)
      for (std::int64_t c = 0; c < kWidth; ++c)
        out[r * kWidth + c] =
            row_ + r == 0 ? static_cast<std::uint8_t>(page_) : static_cast<std::uint8_t>(c * 4);
    x.Compression = TWCP_NONE;
    x.BytesPerRow = x.Columns = kWidth;
    x.Rows = static_cast<TW_UINT32>(rows);
    x.XOffset = 0;
    x.YOffset = static_cast<TW_UINT32>(row_);
    x.BytesWritten = static_cast<TW_UINT32>(rows * kWidth);
    row_ += rows;
    return {{row_ == kHeight ? TWRC_XFERDONE : TWRC_SUCCESS, TWCC_SUCCESS}, true};
  }

  std::size_t pagesPending() const override { return pages_ - page_ + 1; }
  std::size_t nextPage() override {
    ++page_;
    row_ = 0;
    return pagesPending();
  }
  void endBatch() override { pages_ = page_ = 0; }

  // No dialog: Setup is refused, as are file transfers.
  bool showSetup() override { return false; }
  PageAnswer filePage() override { return {failure(TWCC_BADPROTOCOL), false}; }
  std::string defaultFileName(TW_UINT16) const override { return "page.bmp"; }
  bool takesFileFormat(TW_UINT16) const override { return false; }

  std::int64_t pages_ = 0, page_ = 0, row_ = 0;
};

std::unique_ptr<DataSource> makeGradientSource(const std::string& contentsFolder) {
  return std::make_unique<GradientSource>(contentsFolder);
}

}  // namespace

FB_DATA_SOURCE_ENTRY(makeGradientSource)
