#include "platform/ui/Property.h"

namespace fb::ui {

std::string_view propertyName(Property property) {
  // The enumerator's own name would be a keyword.
  if (property == Property::default_) return "default";
  switch (property) {
#define FB_UI_PROPERTY_NAME(name) \
  case Property::name:            \
    return #name;
    FB_UI_PROPERTIES(FB_UI_PROPERTY_NAME)
#undef FB_UI_PROPERTY_NAME
  }
  return "";
}

}  // namespace fb::ui
