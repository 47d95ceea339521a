#pragma once
// The catalogue's and the source selection's part of the application object's state: the
// installed data sources, the chooser's list and the source in use.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "twain/DataSourceCatalogue.h"

struct CatalogueState {
  std::vector<DsData> dsDatas;
  std::vector<TWAIN_INFO> dsArray;
  std::int32_t SelectSourceCount = 0;
  std::int32_t mSourceDSSelect = -1;
  std::int32_t mSourceDSDefault = 0;
  std::optional<std::string> currentProductName;
  std::int32_t currentDSIndex = 0;
  std::optional<std::string> currentManufacturer;
};
