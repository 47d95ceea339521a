/*
 * Tracks the CTM and quality as calls arrive and appends operations holding copies of them, so
 * later state changes leave earlier entries alone. Setting the quality records nothing itself; it
 * shows in the next drawImage entry.
 */
#include "platform/graphics/RecordingContext.h"

#include "platform/image/Bitmap.h"

namespace fb::graphics {

void RecordingContext::fillRect(const Rect& rect, const Color& color) {
  Operation op;
  op.kind = Kind::FillRect;
  op.rect = rect;
  op.color = color;
  op.transform = state_.ctm;
  operations_.push_back(op);
}

void RecordingContext::saveGState() {
  stack_.push_back(state_);
  Operation op;
  op.kind = Kind::SaveGState;
  op.transform = state_.ctm;
  operations_.push_back(op);
}

void RecordingContext::restoreGState() {
  // An unmatched restore leaves no operation either.
  if (stack_.empty()) return;
  state_ = stack_.back();
  stack_.pop_back();
  Operation op;
  op.kind = Kind::RestoreGState;
  // Taken after the pop, so this is the CTM now back in force.
  op.transform = state_.ctm;
  operations_.push_back(op);
}

void RecordingContext::concatCTM(const AffineTransform& transform) {
  // The new transform goes first: after a translation by 10, scale 2 takes x = 3 to 16, not 26.
  state_.ctm = concat(transform, state_.ctm);
  Operation op;
  op.kind = Kind::ConcatCTM;
  op.transform = transform;
  operations_.push_back(op);
}

void RecordingContext::drawImage(const fb::image::Bitmap& bitmap, const Rect& rect, bool flipped) {
  Operation op;
  op.kind = Kind::DrawImage;
  op.rect = rect;
  op.transform = state_.ctm;
  op.pixelsWide = bitmap.pixelsWide();
  op.pixelsHigh = bitmap.pixelsHigh();
  // Kept only to tell bitmaps apart; the bitmap may be gone when the record is examined.
  op.bitmap = &bitmap;
  op.flipped = flipped;
  op.quality = state_.quality;
  operations_.push_back(op);
}

void RecordingContext::drawText(const std::string& text, const Rect& rect, const TextStyle& style) {
  Operation op;
  op.kind = Kind::DrawText;
  op.rect = rect;
  op.color = style.foreground;
  op.transform = state_.ctm;
  op.text = text;
  operations_.push_back(op);
}

std::vector<RecordingContext::Operation> RecordingContext::operationsOf(Kind kind) const {
  std::vector<Operation> out;
  for (const Operation& op : operations_)
    if (op.kind == kind) out.push_back(op);
  return out;
}

}  // namespace fb::graphics
