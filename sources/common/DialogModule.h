#pragma once
// A data source's windows as a module of their own inside its bundle
// (Versions/A/PlugIns/NAME.so, built by fb_dialog_module()), loaded the first time a dialog or a
// message is to be shown and only in a process that runs Qt Widgets already (the desktop
// program). Listing sources and scanning from a process without windows never map Qt.
//
// A loaded module stays for the life of the process: a message box it opened may outlive the
// source and the plugin.

#include <string>

namespace fb::sourcekit {

// Whether this process has Qt Widgets loaded (the plugin itself never loads it).
bool processHasQtWidgets();

// The bundle's module file for `contentsFolder` (the bundle's Versions/A).
std::string dialogModulePath(const std::string& contentsFolder, const std::string& name);

// The address of `symbol` in the module at `path`, loading it on the first call; nullptr (with
// a console line) when it cannot be loaded or lacks the symbol.
void* dialogModuleSymbol(const std::string& path, const char* symbol);

}  // namespace fb::sourcekit
