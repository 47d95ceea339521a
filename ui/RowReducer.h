#pragma once
// Area averaging of a page handed over row by row, top to bottom, so that a page decoded a part
// at a time is never held whole (ImageSource::rowsAt()): each target pixel averages the area of
// the full page under it, every row of the page weighted by the part of that area it stands for.
// The whole-page reductions of ThumbnailImage.h are this reducer fed every row.

#include <cstdint>
#include <memory>

#include "platform/image/Bitmap.h"
#include "ui/ThumbnailImage.h"

class RowReducer {
 public:
  // For a page of `page` pixels at `bitsPerPixel` (1, 8 or 24; line art is read as grey, 0 or
  // 255, and gives grey), decoded from an image of `full` pixels: each of its pixels stands for
  // the area of the full image it was made from, and target pixel (x, y) averages the full
  // image's [x × full.width / target.width, (x + 1) × full.width / target.width) across and the
  // same down. nullptr for another layout, a target larger than the page either way or empty, a
  // page larger than the full image, or when the reduced bitmap cannot be allocated.
  static std::unique_ptr<RowReducer> create(PixelSize page, int bitsPerPixel, PixelSize full,
                                            PixelSize target);
  virtual ~RowReducer() = default;

  // Row y of the page, (width × bitsPerPixel + 7) / 8 bytes, read during the call only. Rows
  // come in order, each once; a row out of order spoils the result.
  virtual void addRow(std::int64_t y, const std::uint8_t* row) = 0;
  // The reduced page once every row has come, else nullptr; the reducer is spent either way.
  virtual std::unique_ptr<fb::image::Bitmap> finish() = 0;
};
