/*
 * Turns one page image into positioned words, using a Tesseract engine that is kept from page to
 * page. recognise() checks the image and asks whether to give up, lets load() settle the language,
 * hands over pixels and resolution, then walks the result word by word. load() starts the engine
 * once with English to learn what is installed, and later restarts it when the language it settles
 * on differs from the loaded one. Engine and loaded language are shared state without a lock, so
 * calls on one object must not overlap.
 */
#include "ocr/TextRecognizer.h"

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <set>
#include <vector>

#include "ocr/RecognitionLanguage.h"
#include "platform/foundation/Console.h"

namespace ocr {

// Defined here so that the header needs no Tesseract types. `available` has three states: unset
// before the first start, empty when that start failed, otherwise the installed names.
struct TextRecognizer::Engine {
  tesseract::TessBaseAPI api;
  // The data the engine found installed, learnt from its first start.
  std::optional<std::set<std::string>> available;
};

namespace {

// Tesseract calls this during recognition with the pointer stored in cancel_this. An empty check
// counts as "go on", since calling an empty std::function would throw.
bool cancelThunk(void* check, int /*words*/) {
  const auto* cancelled = static_cast<const CancelCheck*>(check);
  return *cancelled && (*cancelled)();
}

// Takes ownership of the text: Tesseract returns it from new[], so it is copied and released here.
// Null gives an empty string.
std::string utf8Of(const char* text) {
  std::string s = text ? text : "";
  delete[] text;
  return s;
}

}  // namespace

TextRecognizer::TextRecognizer() : engine_(std::make_unique<Engine>()) {
  // Tesseract's inner parallel loops would fight the workers for the cores; one page per
  // worker is the parallelism. (The setting belongs to the calling thread.)
  omp_set_max_active_levels(0);
}

// Has to stand where Engine is complete, because the unique_ptr member deletes it.
TextRecognizer::~TextRecognizer() {
  engine_->api.End();
}

bool TextRecognizer::load(const std::string& language) {
  if (language == loaded_) return true;
  tesseract::TessBaseAPI& api = engine_->api;
  if (!engine_->available) {
    // English is always installed; starting with it tells which other data there is.
    if (api.Init(nullptr, std::string(kFallbackLanguage).c_str(), tesseract::OEM_DEFAULT) != 0) {
      fb::consolef("Text recognition: no %s data is installed; pages keep no text",
                   std::string(kFallbackLanguage).c_str());
      // The empty set records the failed start, so later pages fail at the check below without
      // another attempt or another console line.
      engine_->available.emplace();
      return false;
    }
    std::vector<std::string> names;
    api.GetAvailableLanguagesAsVector(&names);
    engine_->available.emplace(names.begin(), names.end());
    loaded_ = kFallbackLanguage;
    if (language == loaded_) return true;
  }
  if (!engine_->available->count(std::string(kFallbackLanguage))) return false;
  std::string wanted =
      engine_->available->count(language) ? language : std::string(kFallbackLanguage);
  // A language without data has become English by now, and if English is loaded the costly Init is
  // spared.
  if (wanted == loaded_) return true;
  if (api.Init(nullptr, wanted.c_str(), tesseract::OEM_DEFAULT) != 0) {
    fb::consolef("Text recognition: the %s data does not load; English is used", wanted.c_str());
    wanted = kFallbackLanguage;
    if (api.Init(nullptr, wanted.c_str(), tesseract::OEM_DEFAULT) != 0) {
      // The engine holds no usable language now; a stale name here would let the next call return
      // early as if it did.
      loaded_.clear();
      return false;
    }
  }
  loaded_ = wanted;
  return true;
}

std::optional<fb::pdf::TextLayer> TextRecognizer::recognise(const PageImage& image,
                                                            const std::string& language,
                                                            const CancelCheck& cancelled) {
  // Tesseract takes its sizes as int, so larger ones are refused before the casts below. The
  // buffer must hold all rows: 100 rows of 32 bytes need 3200.
  if (image.width <= 0 || image.height <= 0 || image.width > INT32_MAX ||
      image.height > INT32_MAX || image.bytesPerRow > INT32_MAX ||
      image.pixels.size() < static_cast<std::size_t>(image.bytesPerRow * image.height))
    return std::nullopt;
  // Asked before load(), so a stopped page does not cost a language load.
  if (cancelled && cancelled()) return std::nullopt;
  if (!load(language)) return std::nullopt;

  tesseract::TessBaseAPI& api = engine_->api;
  api.SetPageSegMode(tesseract::PSM_AUTO);
  // 1-bit pages are byte-packed with 1 as white, as Tesseract takes them.
  api.SetImage(image.pixels.data(), static_cast<int>(image.width), static_cast<int>(image.height),
               image.bitsPerPixel == 1 ? 0 : 1, static_cast<int>(image.bytesPerRow));
  // Must follow SetImage: Tesseract does not accept a resolution while it has no image.
  api.SetSourceResolution(image.dpi);

  tesseract::ETEXT_DESC monitor;
  monitor.cancel = &cancelThunk;
  monitor.cancel_this = const_cast<CancelCheck*>(&cancelled);
  const int status = api.Recognize(&monitor);
  // The check is asked again because a stop may leave a partial result, which must not pass for
  // the page's text. Clear() drops image and results but keeps the language loaded.
  if ((cancelled && cancelled()) || status != 0) {
    api.Clear();
    return std::nullopt;
  }

  fb::pdf::TextLayer layer;
  layer.imageWidth = image.width;
  layer.imageHeight = image.height;
  std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
  if (it) {
    int lineTop = 0, lineBottom = 0;
    do {
      // `continue` in a do-while jumps to the Next() condition, so skipped words still advance the
      // walk.
      if (it->Empty(tesseract::RIL_WORD)) continue;
      // The line's extent is read at a word that begins a line and kept for the words after it.
      // With a line from 100 to 140, a word from 90 to 138 is stored as 90 to 140.
      if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
        int l, r;
        if (!it->BoundingBox(tesseract::RIL_TEXTLINE, &l, &lineTop, &r, &lineBottom)) continue;
      }
      int left, top, right, bottom;
      if (!it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) continue;
      std::string text = utf8Of(it->GetUTF8Text(tesseract::RIL_WORD));
      if (text.empty() || right <= left) continue;
      // A word reaching out of its line (a tall initial) keeps its own height.
      layer.words.push_back({std::move(text), double(left), double(std::min(top, lineTop)),
                             double(right), double(std::max(bottom, lineBottom))});
    } while (it->Next(tesseract::RIL_WORD));
  }
  api.Clear();
  return layer;
}

}  // namespace ocr
