// Until the main window's commands (page list, preview, toolbar and File menu) land in ui/,
// their actions do nothing, except Quit, which is one line; the window's files replace this
// one.
#include "app/AppDelegate.h"

void AppDelegate::toolBarItemFileFormat(Sender) {}
void AppDelegate::toolBarItemFolderSelect(Sender) {}
void AppDelegate::toolBarItemFileFormatSelect(Sender) {}
void AppDelegate::toolBarItemFitPage(Sender) {}
void AppDelegate::toolBarItemActualPage(Sender) {}
void AppDelegate::menuFileSave(Sender) {}
void AppDelegate::showInFinder(Sender) {}
void AppDelegate::previewSetFitorAcutalImage(std::int32_t) {}
void AppDelegate::menuFileQuit(Sender) {
  terminate();
}
