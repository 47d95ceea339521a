// The copy of memory-transfer strips into a page, with page sizes, strip records and receive
// buffers taken from the input: whatever a data source reports, the copy stays inside the page
// and the buffer (the sanitizers watch both, each an allocation of its exact size) and its
// counts add up.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "twain/MemoryTransfer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const auto bytesPerLine = in.ConsumeIntegralInRange<std::int64_t>(-4, 600);
  PageTarget target;
  target.rows = in.ConsumeIntegralInRange<std::int64_t>(0, 300);
  target.bytesPerRow = in.ConsumeIntegralInRange<std::int64_t>(0, 640);
  const std::size_t pageBytes = static_cast<std::size_t>(target.rows * target.bytesPerRow);
  auto page = std::make_unique<std::uint8_t[]>(pageBytes + 1);  // +1: never a null pointer
  target.pixels = in.ConsumeBool() ? page.get() : nullptr;
  const int strips = in.ConsumeIntegralInRange<int>(1, 8);
  for (int s = 0; s < strips && in.remaining_bytes() > 0; ++s) {
    TW_IMAGEMEMXFER strip{};
    strip.BytesPerRow = in.ConsumeIntegral<std::uint32_t>() % 2048;
    strip.Rows = in.ConsumeBool() ? in.ConsumeIntegral<std::uint32_t>()
                                  : in.ConsumeIntegralInRange<std::uint32_t>(0, 400);
    strip.YOffset = in.ConsumeIntegral<std::uint32_t>();
    const std::size_t length = in.ConsumeIntegralInRange<std::size_t>(0, 65536);
    std::vector<std::uint8_t> bytes = in.ConsumeBytes<std::uint8_t>(length);
    auto buffer = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), buffer.get());
    const std::int64_t rowBefore = target.writeRow;
    StripCopy copy = copyStrip(strip, bytes.empty() ? nullptr : buffer.get(), bytes.size(),
                               bytesPerLine, target);
    if (copy.rowsCopied < 0 || copy.rowsClipped < 0 ||
        target.writeRow != rowBefore + copy.rowsCopied || target.writeRow > target.rows ||
        copy.bytesCopied != copy.rowsCopied * bytesPerLine)
      __builtin_trap();
  }
  return 0;
}
