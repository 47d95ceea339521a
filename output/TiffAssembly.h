#pragma once
// TIFF assembly: one multi-page TIFF (LZW) from the page files of a folder, taken in sortArray
// order, written atomically to the scratch file TmpImage.tif.

#include <cstdint>
#include <string>

#include "output/OutputServices.h"

// The size in points of a page set to 300 dpi: (pixels × 72) div 300.
std::int64_t pointsAt300Dpi(std::int64_t pixels);

// Every page decoded as a bitmap and set to 300 dpi; undecodable entries are skipped.
// 1 written, or the folder has no entries (nothing written); -2 the write failed;
// kNoPageAssembled no entry decoded (nothing written); -1 an exception ("ShowNoMem", console
// line, event "--Crash--"). The ...To forms write to `outFile` (when not empty) instead.
int mergeTiffImage(OutputServices& services, const std::string& folder);
int mergeTiffImageTo(OutputServices& services, const std::string& folder,
                     const std::string& outFile);

// Every page keeps the resolution, make and model its file states; undecodable entries are
// skipped. 1 written; -1 the folder has no entries or an exception ("ShowNoMem", console line);
// -2 the write failed; kNoPageAssembled no entry decoded.
int mergeTiffImageEx(OutputServices& services, const std::string& folder);
int mergeTiffImageExTo(OutputServices& services, const std::string& folder,
                       const std::string& outFile);
