// The in-place producer patch against arbitrary PDF-like bytes and a model text taken from the
// input's first line: the file keeps its length, and bytes are changed only when it says so.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "output/ProducerPatch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t* end = data + size;
  const std::uint8_t* newline = data;
  while (newline < end && *newline != '\n') ++newline;
  const std::string model(data, newline);
  const std::vector<std::uint8_t> before(newline < end ? newline + 1 : end, end);
  std::vector<std::uint8_t> bytes = before;
  ProducerPatch patch = patchPDFProducer(bytes, model);
  if (bytes.size() != before.size()) __builtin_trap();
  if (!patch.patched && bytes != before) __builtin_trap();
  return 0;
}
