#pragma once
// Where the data-source bundles ("NAME.ds" folders) are installed: the one literal of the
// folder, which the manager reads by default and the program's fixed paths start from.

namespace fb::dsm {

inline constexpr const char* kDefaultSourcesFolder = "/Library/Image Capture/TWAIN Data Sources";

}  // namespace fb::dsm
