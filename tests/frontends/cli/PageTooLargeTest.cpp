// A page too large to be decoded again (a colour page over 4 GiB): the formats that read their
// pages back to put them into a PDF or a multi-page TIFF cannot take it. It is refused as a page
// that cannot be saved, with the no-save alert; no file with no page is counted as saved, and a
// multi-page batch never ends with neither a file nor an alert. The decoders' limit is lowered
// for the test (FEEDERBENCH_TEST_PAGE_BYTES), so that a small page stands for a huge one.
#include <string>
#include <vector>

#include "frontends/cli/CliFixture.h"
#include "output/BatchJournal.h"

namespace e2e {
namespace {

using PageTooLargeTest = CliFixture;

// A colour page of 400 × 500 pixels takes 600,000 bytes decoded; a grey one 200,000.
constexpr const char* kLimit = "599999";

struct LargePageCase {
  int format;
  std::int64_t pixelType;
  bool refused;
};

TEST_F(PageTooLargeTest, APageBeyondTheLimitIsRefusedWithTheNoSaveAlert) {
  for (LargePageCase c :
       {LargePageCase{3, 2, true}, LargePageCase{4, 2, true}, LargePageCase{6, 2, true},
        LargePageCase{4, 1, false}, LargePageCase{6, 1, false}}) {
    SCOPED_TRACE("format " + std::to_string(c.format) + ", pixel type " +
                 std::to_string(c.pixelType));
    fs::remove_all(out_);
    smallPages(c.pixelType);
    feeder({{"PageCount", std::int64_t(3)}});
    CliRun r = run("feederbench-cli-e2",
                   {"format", std::to_string(c.format), "folder", out_ + "/Scan", "scan", "state"},
                   {{"FEEDERBENCH_TEST_PAGE_BYTES", kLimit}});
    if (!c.refused) {
      // Below the limit the same batch is saved as ever: the limit is what refuses.
      EXPECT_RAN(r);
      EXPECT_TRUE(r.alerts().empty()) << r.out;
      EXPECT_EQ(names(out_).size(), 1u);
      continue;
    }
    EXPECT_STATUS(r, 4);
    // The first page that cannot be saved ends the batch with one alert.
    EXPECT_EQ(r.alerts(), std::vector<std::string>{"NoSaveImage"}) << r.out;
    EXPECT_TRUE(names(out_).empty());
    EXPECT_TRUE(r.lastState()["fields"]["imageFilePath"].empty()) << r.lastState().dump();
    // Nothing is left for the next start to save either.
    EXPECT_FALSE(fs::exists(scratch() + "/" + kBatchJournalName));
  }
}

}  // namespace
}  // namespace e2e
