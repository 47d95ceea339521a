#pragma once
// The JPEG file of a PDF page that is nothing but one JPEG image over the whole page, as the
// program's own PDF pages are: the page's content paints the image on its media box (and at
// most invisible text), with no rotation, crop box, annotation, mask or decode array, in grey
// or RGB. Any other page has none: it is rendered instead. Part of the PDF engine (qpdf).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace fb::image::pdf {

class PageJpegs {
 public:
  // Over the document's bytes, which must outlive this object; nothing is read until asked.
  PageJpegs(const std::uint8_t* document, std::size_t length);
  ~PageJpegs();
  PageJpegs(const PageJpegs&) = delete;
  PageJpegs& operator=(const PageJpegs&) = delete;

  // The JPEG file of page `index` (0-based), or nullopt.
  std::optional<std::vector<std::uint8_t>> at(std::size_t index);

 private:
  struct Document;
  const std::uint8_t* bytes_;
  std::size_t length_;
  std::unique_ptr<Document> document_;
  bool failed_ = false;
};

}  // namespace fb::image::pdf
