// Builds without the platform's image library have no folder pages.

#include "sources/virtual/FolderFeed.h"

namespace fb::virtualfeeder {

std::unique_ptr<ImageDecoder> makeImageDecoder() {
  return nullptr;
}

}  // namespace fb::virtualfeeder
