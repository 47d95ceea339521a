#pragma once
// The save-folder field: accepts any text and tells nobody about it. Its three editing
// callbacks replace the inherited ones: a change only takes a throw-away copy of the text,
// ending editing is always allowed and its end does nothing. The text is read when a scan
// starts or a folder is chosen.

#include "platform/ui/Controls.h"

class SaveFolderTextField : public fb::ui::TextField {
 public:
  void textDidChange() override;
  bool textShouldEndEditing() override { return true; }
  void textDidEndEditing() override {}
};
