/*
 * Gives the process-wide values their storage and their starting state: integers zero, flags
 * false, paths empty, no callback target.
 */
#include "app/Globals.h"

std::int32_t gStartupAborted = 0;
bool gFirstPageOfBatch = false;
bool gMemoryLow = false;
std::string gBatchFilePath;
std::string gBatchScaledFilePath;
std::int32_t gHighResolutionPage = 0;
std::int32_t gHighResolutionPageCount = 0;
std::int32_t gNoDisplayAlertState = 0;
std::int32_t iNextImage = 0;
LanguageFolderRef gAlertLangBundle;
AppDelegate* gCallbackTarget = nullptr;
