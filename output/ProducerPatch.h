#pragma once
// The in-place rewrite of a PDF's producer text with the scanner's model. The file keeps its
// length, so its cross-reference offsets stay valid:
//  1. the first "Producer" names the object: the bytes before the first blank among the 9
//     bytes after "Producer " (object number, blank, generation 0);
//  2. the object's first "<number> 0 obj\n" (not part of a longer number), followed by "(",
//     starts the old text;
//  3. up to 34 bytes of the model are copied over the old text, never onto its closing
//     parenthesis, and the rest of those 34 bytes, up to the parenthesis, become zero bytes.
// Every read and write stays inside the file, whatever bytes follow "Producer". A parenthesis
// or backslash of the model is written escaped, so that the text stays one PDF string.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kProducerPatchLength = 34;

struct ProducerPatch {
  bool patched = false;                   // the bytes were changed in place
  std::vector<std::string> consoleLines;  // "Bytes found at position …", "fileByte = …", …
};

ProducerPatch patchPDFProducer(std::vector<std::uint8_t>& bytes, std::string_view model);
