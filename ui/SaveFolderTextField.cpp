#include "ui/SaveFolderTextField.h"

#include <string>

void SaveFolderTextField::textDidChange() {
  // The copy is made and let go: the field keeps no state of its own beyond its text.
  [[maybe_unused]] const std::string copy = stringValue();
}
