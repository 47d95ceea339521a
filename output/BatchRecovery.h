#pragma once
// A multi-page batch that a kill or a crash cut short, put together at the next start: the pages
// its journal (output/BatchJournal.h) found in the scratch folder are assembled into the file the
// batch was meant for, in the format it was being written in; when that name has been taken
// since, into the next free number, claimed as every saved file claims its name.

#include <cstddef>
#include <optional>
#include <string>

#include "product/Paths.h"

struct RecoveredBatch {
  std::size_t pages = 0;
  std::string target;  // the file the batch was meant for
  std::string path;    // where the file went; "" when it could not be written
};

// Recovers the unfinished batch of `paths.scratchFolder`, if there is one with a page left.
// The journal and the pages stay where they are (the caller empties the folder afterwards, or
// keeps it for a later start when the file could not be written);
// the pages are assembled through a folder "Recovery" made beside them. `editionCode` is the
// edition whose metadata the file gets; `extendedTiff` chooses the TIFF merge that carries make
// and model over (the editions that write them).
std::optional<RecoveredBatch> recoverUnfinishedBatch(const Paths& paths, int editionCode,
                                                     bool extendedTiff);
