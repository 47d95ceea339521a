// The batch journal reads back exactly as written, and anything less than a whole journal of
// ours (a torn file, a foreign one, a page name that would leave its folder) is none.
#include "output/BatchJournal.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace {

BatchJournal sample() {
  return BatchJournal{6,
                      "/home/a b/odd\nname\\x/Scan_00007.tif",
                      "Zelvora Virtual Feeder",
                      "MultiImage",
                      {"Image_00000.tif", "Image_00001.tif"}};
}

TEST(BatchJournal, ReadsBackAsWrittenWhateverTheNames) {
  EXPECT_EQ(parseBatchJournal(serialiseBatchJournal(sample())), sample());
  BatchJournal none = sample();
  none.pages.clear();
  none.producer.clear();
  EXPECT_EQ(parseBatchJournal(serialiseBatchJournal(none)), none);

  fbtest::TempDir dir;
  ASSERT_TRUE(writeBatchJournal(dir.str(), sample()));
  EXPECT_EQ(readBatchJournal(dir.str()), sample());
  removeBatchJournal(dir.str());
  EXPECT_FALSE(readBatchJournal(dir.str()));
}

TEST(BatchJournal, AJournalCutShortAnywhereIsNone) {
  const std::string whole = serialiseBatchJournal(sample());
  for (std::size_t length = 0; length < whole.size(); ++length)
    EXPECT_FALSE(parseBatchJournal(whole.substr(0, length))) << length;
}

TEST(BatchJournal, RefusesWhatIsNotOneOfOurs) {
  const std::string good = serialiseBatchJournal(sample());
  auto with = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  for (const std::string& text : {
           with("feederbench-batch 1", "feederbench-batch 2"),
           with("format 6", "format 3"),
           with("format 6", "format 6x"),
           with("target /home", "target home"),
           with("page Image_00000.tif", "page ../Image_00000.tif"),
           with("page Image_00000.tif", "page .."),
           with("pages MultiImage", "pages /etc"),
           with("\\n", "\\q"),
           with("pages MultiImage\n", ""),
           good + "page Image_00002.tif\n",
       })
    EXPECT_FALSE(parseBatchJournal(text)) << text;
  // A key a later version adds is passed over.
  EXPECT_EQ(parseBatchJournal(with("pages MultiImage\n", "pages MultiImage\ncolour yes\n")),
            sample());
}

}  // namespace
