#pragma once
// The properties a ui object tells its listeners about: one enumerator per property, so that a
// listener that tests for a misspelt one does not compile.

#include <string_view>

namespace fb::ui {

// clang-format off
#define FB_UI_PROPERTIES(X) \
  X(allowsUserCustomization) X(autoenablesItems) X(default_) X(display) X(dividerPosition) \
  X(documentView) X(editable) X(enabled) X(flipped) X(focusedColumn) X(frame) X(gridColor) \
  X(hasHorizontalScroller) X(hasVerticalScroller) X(headerTitle) X(hidden) \
  X(hidesOnDeactivate) X(imagePath) X(items) X(key) X(keyEquivalent) X(label) \
  X(miniaturized) X(mnemonic) X(needsDisplay) X(paletteLabel) X(reloadData) \
  X(representedObject) X(rowHeight) X(scrollRectToVisible) X(selectedIndex) X(selectedRow) \
  X(state) X(stringValue) X(submenu) X(subviews) X(tableColumns) X(tag) X(title) X(toolTip) \
  X(vertical) X(view) X(visible) X(width)
// clang-format on

enum class Property {
#define FB_UI_PROPERTY_ENUMERATOR(name) name,
  FB_UI_PROPERTIES(FB_UI_PROPERTY_ENUMERATOR)
#undef FB_UI_PROPERTY_ENUMERATOR
};

// The property's name as the ui dump and the diagnostics write it ("reloadData"; "default" for
// Property::default_, whose name is a keyword).
std::string_view propertyName(Property property);

}  // namespace fb::ui
