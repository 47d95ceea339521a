#pragma once
// The scratch folder and the scratch files inside it. The configured folder sits in
// world-writable /tmp under a fixed name, so it is made private to the user (mode 0700), a
// symbolic link is never followed when it is deleted or created, and a folder that another
// user owns is refused in favour of a private fallback. The preview page and the thumbnail
// conversion file live inside it, and its volume is the one measured for free space.

#include <string>

#include "product/Paths.h"

inline constexpr const char* kPreviewPageName = "ZFB_image.bmp";
inline constexpr const char* kThumbnailFileName = "1.jpg";

// The scratch names placed inside `scratchFolder`: preview page, thumbnail file, and the
// folder measured for free space; all empty when `scratchFolder` is empty.
void placeScratchFilesIn(Paths& paths, const std::string& scratchFolder);

// Deletes the folder (never following a link) and makes it afresh, privately, with its two
// sub-folders "MultiImage" and "MultiImage_Scale". Returns the folder in use: the configured
// one, or a private fallback when it cannot be had safely (the fixed fallback names, else a
// fresh mkdtemp folder in $XDG_RUNTIME_DIR or $TMPDIR). "" when no private folder could be
// had at all: then nothing is written as scratch and Scan refuses (never another user's
// folder).
std::string recreateScratchFolder(const std::string& configured);

// Deletes the folder with its contents when it is there, never following a link; a failure
// is ignored.
void removeScratchFolder(const std::string& folder);
