#pragma once
// The process-wide values that live beside the application object. None of them is destroyed
// before the process ends.

#include <cstdint>
#include <memory>
#include <string>

#include "l10n/LanguageFolderRef.h"
#include "product/EditionTable.h"

class AppDelegate;

// The edition in force: gEditionCode (product/EditionTable.h).
// 1 when start-up ended without a usable data source; read at termination.
extern std::int32_t gStartupAborted;

// Batch state shared by the memory transfer and the save dispatcher.
extern bool gFirstPageOfBatch;
extern bool gMemoryLow;
extern std::string gBatchFilePath;
extern std::string gBatchScaledFilePath;

// Page-list limits.
extern std::int32_t gHighResolutionPage;
extern std::int32_t gHighResolutionPageCount;
extern std::int32_t gNoDisplayAlertState;
// Index in imageFilePath of the first path not yet turned into page records.
extern std::int32_t iNextImage;

// The language folder the warning alerts take their texts from.
extern LanguageFolderRef gAlertLangBundle;

// The application object the TWAIN callback messages (set by TwainInit).
extern AppDelegate* gCallbackTarget;
