#pragma once
// TIFF assembly: one multi-page TIFF (LZW) from the page files of a folder, taken in sortArray
// order, written atomically to the scratch file TmpImage.tif. The file is written page by page:
// a page file as the program's TIFF writer makes it goes in with its compressed strips as they
// are, any other image is decoded and encoded alone, so memory stays at about a page whatever
// the number of pages. The result is the file that encoding all the decoded pages at once gives.

#include <cstdint>
#include <string>

#include "output/OutputServices.h"

// The size in points of a page set to 300 dpi: (pixels × 72) div 300.
std::int64_t pointsAt300Dpi(std::int64_t pixels);

// Every page set to 300 dpi; undecodable entries are skipped.
// 1 written, or the folder has no entries (nothing written); -2 the disk is short of space;
// -1 no entry decoded (nothing written), the write failed otherwise, or an exception
// ("ShowNoMem", console line, event "--Crash--"). The page list's scaled copy is made this way.
// The ...To forms write to `outFile` (when not empty) instead of the scratch file.
int mergeTiffImage(OutputServices& services, const std::string& folder);
int mergeTiffImageTo(OutputServices& services, const std::string& folder,
                     const std::string& outFile);

// The same merge, but every page keeps the resolution its file states (both directions), so
// that a saved 200-dpi scan reads back as 200 dpi and prints at its real size. This is the
// saved file's merge in the editions that do not carry make and model over.
int mergeTiffImageAtOwnResolution(OutputServices& services, const std::string& folder);
int mergeTiffImageAtOwnResolutionTo(OutputServices& services, const std::string& folder,
                                    const std::string& outFile);

// Every page keeps the resolution, make and model its file states; undecodable entries are
// skipped. 1 written; -1 the folder has no entries, no entry decoded, the write failed other
// than for space, or an exception ("ShowNoMem", console line); -2 the disk is short of space.
int mergeTiffImageEx(OutputServices& services, const std::string& folder);
int mergeTiffImageExTo(OutputServices& services, const std::string& folder,
                       const std::string& outFile);
