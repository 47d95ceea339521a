#pragma once
// The folder that holds the binary a symbol lives in: for a data source's plugin,
// "…/NAME.ds/Versions/A", from which it finds its settings and resources wherever its bundle was
// copied. Looked up with dladdr on the loaded object, so no environment or working folder is
// involved; "." when the address belongs to no loaded object.

#include <string>

namespace fb::sourcekit {

std::string folderOfBinaryHolding(const void* symbol);

}  // namespace fb::sourcekit
