#pragma once
// Where the folder chooser opens: the folder of the save-folder text (the text without its
// base name), when that is an existing folder named by a full path; otherwise nowhere in
// particular (the chooser's own default). Pure apart from asking whether the folder exists.

#include <string>

std::string folderPanelStart(const std::string& saveFolderText);
