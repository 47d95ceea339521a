#pragma once
// A loaded language folder (its string table); null for none.

#include <memory>

namespace fb {
class LanguageFolder;
}

using LanguageFolderRef = std::shared_ptr<const fb::LanguageFolder>;
