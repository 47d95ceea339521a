#pragma once
// The save dispatcher (AppDelegate::saveXferDatatoMedia in AppDelegate+SaveDispatcher.cpp): every
// page of a batch is written in the chosen format under the next free numbered name, or, in preview
// mode, into the preview page of the scratch folder. This header holds its pure parts: the
// numbered names and the choice of the next free one.
//
// Names: the output folder, "/", the base name, "_", the counter with at least five digits
// (zero-padded, more beyond 99999) and the format's extension. While the batch's first page
// has not settled its name, every candidate is compared with what is already in the folder;
// any entry there (a file, a folder, a link, even a dangling one) takes the name.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The extension of a format code (".bmp", ".jpg", ".gif", ".pdf", ".tif", ".png"); a code
// outside 0 to 7 is written as BMP, so it also gets ".bmp".
const char* extensionForFormat(std::int32_t format);

// The format code the dispatcher writes: 0 to 7 as they are, anything else 0 (BMP).
std::int32_t effectiveFormat(std::int32_t format);

// folder + "/" + base + "_" + the counter as "%05d".
std::string numberedBaseName(const std::string& folder, const std::string& base,
                             std::int32_t counter);

// The batch-folder page file "/Image_%05d" + extension under `folder`.
std::string batchPageName(const std::string& folder, std::int32_t number, const char* extension);

struct PageName {
  std::string path;  // the base name with the format's extension
  std::int32_t currentPage = 0;
  bool firstPageOfBatch = false;
};

// Chooses the page's name. When `firstPageOfBatch` is false the counter's name is taken as it
// is. Otherwise each taken candidate (`exists`) moves the counter on by one; the free one is
// chosen, and for the multi-page formats (4 and 6) the batch's first page is then settled.
// The counter never passes INT32_MAX.
PageName choosePageName(const std::string& folder, const std::string& base, std::int32_t format,
                        std::int32_t currentPage, bool firstPageOfBatch,
                        const std::function<bool(const std::string&)>& exists);

// The counter of a numbered name ("…/Scan_00012.pdf" gives 12); nullopt for another name.
std::optional<std::int32_t> numberOfName(const std::string& path);
// The same name with the counter one up; nullopt for a name without a counter or at INT32_MAX.
std::optional<std::string> nextNumberedName(const std::string& path);

// Whether anything at all is at `path` (links are not followed).
bool nameIsTaken(const std::string& path);

// Test seam, not a user feature: a function that may fail the page write of the n-th page the
// dispatcher writes in save mode since the seam was set (n from 1), returning the writer result
// to report instead of writing (-1 nothing written, -2 disk full). An empty function writes
// every page. Setting the seam starts the count again, so that setting an empty one puts the
// dispatcher back as it was at start. Main thread only, like the dispatcher. Returns the
// previous seam.
using PageWriteFault = std::function<std::optional<std::int32_t>(std::int64_t pageNumber)>;
PageWriteFault setPageWriteFaultOverride(PageWriteFault fault);
// Counts the page about to be written; the seam's answer for it, nullopt when it is to be
// written.
std::optional<std::int32_t> pageWriteFaultForNextPage();
