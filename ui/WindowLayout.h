#pragma once
// The main window's layout values that the save toggle applies (points), and the toggle
// button's image for each state.

#include <string>

#include "product/EditionTable.h"

namespace windowlayout {

inline constexpr double kContentWidth = 1024;
inline constexpr double kContentHeight = 678;
// The page-list panel's width and the divider's position while saving is on; both are -1
// while it is off (the panel collapsed).
inline constexpr double kPageListPanelWidth = 275;
inline constexpr double kDividerPosition = 215;
inline constexpr double kCollapsed = -1;

// The save toggle's image file inside the bundle's resources: up while saving is on, pressed
// while it is off.
inline std::string saveToggleImage(const EditionInfo& edition, bool savingOn) {
  return std::string(savingOn ? edition.saveToggleImage : edition.saveToggleImagePressed);
}

}  // namespace windowlayout
