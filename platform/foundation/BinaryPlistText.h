#pragma once
// libplist aborts the process (an assertion) when it hands out a string or key whose UTF-8 form
// holds a NUL character, which a UTF-16 string of a binary property list can carry. This finds
// such a string before libplist's tree is read, so that the file is refused instead.

#include <string_view>

namespace fb::plist {

// True when `bytes` is a binary property list ("bplist00") with a UTF-16 string object that
// holds a U+0000 code unit. A file without a readable trailer and offset table gives false, and
// objects that cannot be read are passed over: libplist itself then judges them.
bool binaryPlistHasNulText(std::string_view bytes);

}  // namespace fb::plist
