#pragma once
// A graphics context that draws nothing and records every call, with the transformation in
// force at that moment, so that tests (and the headless front end) can see where a view put
// its pixels.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/GraphicsContext.h"

namespace fb::graphics {

class RecordingContext final : public GraphicsContext {
 public:
  enum class Kind { FillRect, SaveGState, RestoreGState, ConcatCTM, DrawImage, DrawText };

  struct Operation {
    Kind kind = Kind::FillRect;
    // FillRect, DrawImage, DrawText: the rectangle in user coordinates.
    Rect rect;
    // FillRect: the colour; DrawText: the text's colour.
    Color color;
    // ConcatCTM: the transform given; others: the CTM in force.
    AffineTransform transform;
    // DrawImage: the bitmap's size in pixels, its identity, the flipped flag and the quality.
    std::int64_t pixelsWide = 0;
    std::int64_t pixelsHigh = 0;
    const void* bitmap = nullptr;
    bool flipped = false;
    InterpolationQuality quality = InterpolationQuality::Default;
    // DrawText: the text.
    std::string text;

    // The rectangle where it lands on the device (rect under the CTM in force).
    Rect deviceRect() const { return applyToRect(transform, rect); }
  };

  void fillRect(const Rect& rect, const Color& color) override;
  void saveGState() override;
  void restoreGState() override;
  void concatCTM(const AffineTransform& transform) override;
  AffineTransform currentCTM() const override { return state_.ctm; }
  InterpolationQuality interpolationQuality() const override { return state_.quality; }
  void setInterpolationQuality(InterpolationQuality quality) override { state_.quality = quality; }
  void drawImage(const fb::image::Bitmap& bitmap, const Rect& rect, bool flipped) override;
  void drawText(const std::string& text, const Rect& rect, const TextStyle& style) override;

  const std::vector<Operation>& operations() const { return operations_; }
  // The operations of one kind, in order.
  std::vector<Operation> operationsOf(Kind kind) const;
  // Saves not yet restored.
  int saveDepth() const { return static_cast<int>(stack_.size()); }

 private:
  struct State {
    AffineTransform ctm;
    InterpolationQuality quality = InterpolationQuality::Default;
  };
  State state_;
  std::vector<State> stack_;
  std::vector<Operation> operations_;
};

}  // namespace fb::graphics
