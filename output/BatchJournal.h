#pragma once
// The journal of a running multi-page batch. Its pages wait in the private scratch folder until
// the batch ends and they are assembled into one file; a batch cut short by a kill or a crash
// would lose them, since the next start empties that folder. So the batch keeps a small record
// beside them (the file it is meant for, its format, the pages received so far), rewritten
// atomically as each page arrives and removed when the batch has ended. A journal found at
// start belongs to a batch that never ended; its pages are assembled into its file then.
//
// The record is text, one "key value" line each, values escaped so that any file name (a
// newline in it too) reads back as written:
//   feederbench-batch 1
//   format 4
//   target /home/alice/Scans/Invoice_00001.pdf
//   producer Zelvora Virtual Feeder
//   pages MultiImage
//   page Image_00000.jpg
// "pages" names the folder of the page files relative to the scratch folder; each "page" line
// one page file received completely, in the order received.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Status.h"

inline constexpr const char* kBatchJournalName = "Batch.journal";

struct BatchJournal {
  std::int32_t format = 0;  // 4 multi-page PDF, 6 multi-page TIFF
  std::string target;       // the batch's file in the output folder
  std::string producer;     // the scanner's name, for the file's metadata
  std::string pageFolder;   // relative to the scratch folder
  std::vector<std::string> pages;

  bool operator==(const BatchJournal&) const = default;
};

std::string serialiseBatchJournal(const BatchJournal& journal);
// nullopt for text that is not a whole journal (a torn or foreign file, an unknown format, a
// page name that would leave its folder).
std::optional<BatchJournal> parseBatchJournal(std::string_view text);

// The journal file in `scratchFolder`: written atomically (never half a journal under its
// name), read with a bound, removed.
fb::Status writeBatchJournal(const std::string& scratchFolder, const BatchJournal& journal);
std::optional<BatchJournal> readBatchJournal(const std::string& scratchFolder);
void removeBatchJournal(const std::string& scratchFolder);
