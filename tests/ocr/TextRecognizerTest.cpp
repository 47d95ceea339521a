// One recognition engine on the drawn text page: the words come back in reading order with
// boxes on their ink, a language without installed data is recognised as English, and a
// recognition asked to stop gives nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "ocr/PageImage.h"
#include "ocr/TextPage.h"
#include "ocr/TextRecognizer.h"
#include "platform/image/ImageSource.h"
#include "support/TempDir.h"

namespace {

class TextRecognizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    page_ = ocrtest::writeTextPage(dir_.str() + "/page.png");
    auto source = fb::image::ImageSource::open(dir_.str() + "/page.png");
    ASSERT_TRUE(source);
    auto bitmap = source->bitmapAt(0);
    ASSERT_TRUE(bitmap);
    auto image = ocr::pageImageFor(*bitmap, 300);
    ASSERT_TRUE(image);
    image_ = std::move(*image);
  }
  fbtest::TempDir dir_;
  ocrtest::TextPage page_;
  ocr::PageImage image_;
};

TEST_F(TextRecognizerTest, LanguageWithoutDataIsRecognisedAsEnglish) {
  if (std::filesystem::exists("/usr/share/tesseract-ocr/5/tessdata/jpn.traineddata"))
    GTEST_SKIP() << "Japanese data is installed here";
  ocr::TextRecognizer engine;
  auto layer = engine.recognise(image_, "jpn", {});
  ASSERT_TRUE(layer);
  EXPECT_EQ(engine.loadedLanguage(), "eng");
  EXPECT_EQ(layer->imageWidth, page_.width);
  EXPECT_EQ(layer->imageHeight, page_.height);
  ASSERT_GE(layer->words.size(), page_.words.size() * 9 / 10);
  // The first word is the first drawn, its box on its ink (within a few pixels).
  const auto& first = layer->words.front();
  EXPECT_EQ(first.text, "Invoice");
  EXPECT_NEAR(first.left, page_.words.front().left, 6);
  EXPECT_NEAR(first.right, page_.words.front().right, 6);
  EXPECT_LE(first.top, page_.words.front().top + 6);
  EXPECT_GE(first.bottom, page_.words.front().bottom - 6);
  EXPECT_EQ(layer->words.back().text, "all");
}

TEST_F(TextRecognizerTest, InstalledLanguageIsUsedAndStopGivesNothing) {
  ocr::TextRecognizer engine;
  auto german = engine.recognise(image_, "deu", {});
  ASSERT_TRUE(german);
  EXPECT_EQ(engine.loadedLanguage(), "deu");
  EXPECT_FALSE(engine.recognise(image_, "eng", [] { return true; }).has_value());
  ocr::PageImage broken = image_;
  broken.pixels.resize(10);
  EXPECT_FALSE(engine.recognise(broken, "eng", {}).has_value());
}

}  // namespace
