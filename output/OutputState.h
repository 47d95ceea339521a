#pragma once
// The output subsystem's part of the application object's state: the save switch, the kind of
// scan running, the batch's page numbers, the names its pages are saved under and the text
// layers of its multi-page PDF.

#include <cstdint>
#include <map>
#include <string>

#include "platform/pdf/TextLayer.h"

struct OutputState {
  std::int32_t mMenuFileSave = 1;
  std::int32_t mScanSetup = 0;
  std::int32_t mNativeTransfer = 0;
  // Pages the data source cancelled during this run (read by the front ends' exit status).
  std::int32_t mPagesCancelledAtSource = 0;
  // Scans of this run whose source did not start a batch: it could not be opened, refused the
  // enable, or asked to be closed before its first page (no scanner found, an empty feeder).
  // Read by the front ends' exit status; a Stop before the first page is not counted.
  std::int32_t mScansRefusedAtSource = 0;
  std::int32_t currentPage = 1;
  std::int32_t currentMultiPage = 0;
  std::string saveImageName;
  std::string createFolerprofileFolderName;
  // The text layers of the multi-page PDF of the running batch, by page file name.
  std::map<std::string, fb::pdf::TextLayer> batchTextLayers;
};
