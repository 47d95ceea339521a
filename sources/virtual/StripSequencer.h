#pragma once
// The order of strips in one page's buffered memory transfer, fault injection included, as pure
// logic: which rows the next strip carries and what the call returns. A strip never holds more
// rows than fit in the application's buffer. With a fault, the rows before it arrive in normal
// strips and the following call reports the fault with no rows.

#include <cstdint>
#include <optional>

namespace fb::virtualfeeder {

struct StripPlan {
  std::int64_t height = 0;        // rows of the page (ImageLength)
  std::int64_t extraRows = 0;     // rows sent beyond the page
  std::int64_t rowsPerStrip = 0;  // 0: as many as fit
  std::int64_t bytesPerRow = 1;   // as reported, padding included
  bool zeroRowStrips = false;     // a strip of 0 rows between real strips
  std::optional<std::int64_t> cancelAfterRows;
  std::optional<std::int64_t> failAfterRows;
  // A misbehaving source: after this many rows it answers every call with a strip of no rows
  // and TWRC_SUCCESS, never ending the page.
  std::optional<std::int64_t> stallAfterRows;
};

struct Strip {
  enum class Kind {
    Rows,            // `rows` rows from row `y0`; `last` when it ends the page
    Cancel,          // the source cancels the page
    Fail,            // the source fails during the page
    BufferTooSmall,  // the buffer cannot hold one row; nothing changes
    Finished,        // the page ended already
  };
  Kind kind = Kind::Rows;
  std::int64_t y0 = 0;
  std::int64_t rows = 0;
  bool last = false;
  bool operator==(const Strip&) const = default;
};

class StripSequencer {
 public:
  explicit StripSequencer(const StripPlan& plan) : plan_(plan) {}

  Strip next(std::uint32_t bufferLength);

  std::int64_t rowsSent() const { return rowsSent_; }
  bool finished() const { return finished_; }

 private:
  std::optional<std::int64_t> faultRow() const;  // where the fault stops the page, if any

  StripPlan plan_;
  std::int64_t rowsSent_ = 0;
  bool zeroStripDue_ = false;
  bool finished_ = false;
};

}  // namespace fb::virtualfeeder
