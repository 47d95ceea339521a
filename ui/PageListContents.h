#pragma once
// The page list's part of the application object's state: the paths of the run's pages, their
// records, the selected row and the preview's display mode.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CellInfo;

struct PageListContents {
  std::vector<std::string> imageFilePath;
  std::vector<std::shared_ptr<CellInfo>> cellInfos;
  std::int32_t _selectedRaw = -1;
  std::int32_t _fitOrAcutalImage = 1;
  bool nonFileSaveImageInTempFolder = false;
};
