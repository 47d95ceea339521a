// Searchable PDF: the option, and text recognition of the saved PDF pages beside the batch.
// Recognition runs on the queue's workers; everything that uses a result (rewriting a one-page
// PDF, keeping a text layer for the multi-page one) runs here, on the main thread, when the
// page is joined.
#include <any>
#include <string>

#include "app/AppDelegate.h"
#include "log/Log.h"
#include "ocr/PageImage.h"
#include "ocr/RecognitionLanguage.h"
#include "ocr/RecognitionQueue.h"
#include "output/AppDelegate+OutputServices.h"
#include "output/FileWrite.h"
#include "output/MetadataRewrite.h"
#include "output/PdfAssembly.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/FileRead.h"

namespace {

// The option's item in Options > Others, found by what it carries, whatever its title.
fb::ui::MenuItem* searchableItem(fb::ui::MenuItem* others) {
  if (!others || !others->submenu()) return nullptr;
  for (const auto& item : others->submenu()->items()) {
    const auto* tag = std::any_cast<std::string>(&item->representedObject());
    if (tag && *tag == "SearchablePDF") return item.get();
  }
  return nullptr;
}

}  // namespace

void AppDelegate::searchablePDF(Sender) {
  fblog::entry("searchablePDF");
  fb::ui::MenuItem* item = searchableItem(outlets.subMenuItemFileOption);
  profile.profileSearchablePDF = profile.profileSearchablePDF != 0 ? 0 : 1;
  if (item)
    item->setState(profile.profileSearchablePDF != 0 ? fb::ui::kOnState : fb::ui::kOffState);
  fblog::intValue("profileSearchablePDF", profile.profileSearchablePDF);
  fblog::exit("searchablePDF");
}

std::size_t AppDelegate::pagesBeingRecognised() const {
  return textRecognition_ ? textRecognition_->outstanding() : 0;
}

void AppDelegate::recognisePageText(const fb::image::Bitmap& page, double dpi,
                                    std::function<void(std::optional<fb::pdf::TextLayer>)> joined) {
  fblog::entry("recognisePageText");
  std::optional<ocr::PageImage> image = ocr::pageImageFor(page, dpi);
  if (!image) {
    // A layout recognition does not read (or no memory for its copy): the page keeps no text.
    fblog::event("recognisePageText", "page not recognisable");
    joined(std::nullopt);
    fblog::exit("recognisePageText");
    return;
  }
  if (!textRecognition_) {
    textRecognition_ = std::make_shared<ocr::RecognitionQueue>(ocr::defaultRecognitionWorkers(),
                                                               ocr::tesseractRecognizers());
  }
  // Pages waiting beyond one per worker only hold memory: the batch waits for the oldest.
  while (textRecognition_->outstanding() >= 2 * textRecognition_->maxWorkers()) {
    textRecognition_->joinNext(
        [this] { presenter().recognitionProgress(static_cast<int>(pagesBeingRecognised())); });
  }
  textRecognition_->submit(std::move(*image),
                           std::string(ocr::recognitionLanguageFor(profile.profileLanguage)),
                           std::move(joined));
  fblog::intValue("pagesBeingRecognised", static_cast<std::int64_t>(pagesBeingRecognised()));
  presenter().recognitionProgress(static_cast<int>(pagesBeingRecognised()));
  fblog::exit("recognisePageText");
}

void AppDelegate::recogniseOnePagePdf(const fb::image::Bitmap& page, double dpi,
                                      const std::string& jpegFile, const std::string& pdfPath) {
  // The page file is the next page's too: its bytes are kept for the rewrite.
  auto jpeg = fb::file::readFileBytes(jpegFile, fb::file::kNoReadLimit);
  if (!jpeg) return;
  recognisePageText(page, dpi,
                    [this, pdfPath, model = profile.scannerName,
                     bytes = std::make_shared<std::vector<std::uint8_t>>(std::move(*jpeg))](
                        std::optional<fb::pdf::TextLayer> layer) {
                      if (!layer || layer->words.empty()) return;
                      // A failed write leaves the image-only file as it was.
                      if (CreateSearchablePDF(*bytes, *layer, pdfPath) < 0) {
                        fb::consolef("Searchable PDF: %s keeps no text layer (not written)",
                                     pdfPath.c_str());
                        return;
                      }
                      AppOutputServices services(*this);
                      replacePDFProducer(services, pdfPath, model);
                    });
}

void AppDelegate::recogniseMultiPagePdfPage(const fb::image::Bitmap& page, double dpi,
                                            const std::string& jpegFile) {
  const std::string name = jpegFile.substr(jpegFile.find_last_of('/') + 1);
  recognisePageText(page, dpi, [this, name](std::optional<fb::pdf::TextLayer> layer) {
    if (layer && !layer->words.empty()) output.batchTextLayers[name] = std::move(*layer);
  });
}

void AppDelegate::joinRecognisedPages(bool wait) {
  if (!textRecognition_) return;
  fblog::entry("joinRecognisedPages");
  const std::size_t before = textRecognition_->outstanding();
  textRecognition_->joinReady();
  if (wait) {
    auto report = [this] {
      presenter().recognitionProgress(static_cast<int>(pagesBeingRecognised()));
    };
    while (textRecognition_->joinNext(report)) report();
  }
  if (before != textRecognition_->outstanding())
    presenter().recognitionProgress(static_cast<int>(pagesBeingRecognised()));
  fblog::exit("joinRecognisedPages");
}

void AppDelegate::stopTextRecognition() {
  fblog::entry("stopTextRecognition");
  if (textRecognition_) textRecognition_->stop();
  fblog::exit("stopTextRecognition");
}
