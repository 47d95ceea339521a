#pragma once
// Reading of the save-folder text: an output folder, a slash and a base name. A text ending in
// "/" names the folder itself and the base name "Image". These are pure functions; the one side
// effect (creating the folder at scan start) is createSaveFolder, kept apart.

#include <string>
#include <string_view>

namespace savefolder {

// Base name used when the text names a folder only.
inline constexpr std::string_view kDefaultBaseName = "Image";

struct Split {
  std::string saveImageName;                 // base name of the output files
  std::string createFolerprofileFolderName;  // output folder
  bool namesFolder = false;                  // the text ended in "/": the folder is created
};

// Split at scan start. "/x/Scans/" gives ("Image", "/x/Scans/", true) with the slash kept;
// "/x/Scans/Batch" gives ("Batch", "/x/Scans", false); "Batch" gives ("Batch", "", false).
Split splitAtScanStart(std::string_view text);

// The text Scan reads, made absolute: a leading "~/" (or a lone "~") is the home folder, as
// users type it, and any other text that does not start with "/" is taken under the home
// folder, never under whatever folder the program was started from. An empty text stays empty.
std::string absoluteSaveFolderText(std::string_view text, std::string_view homeFolder);

// Base name before a folder choice: "Image" for a text ending in "/", else the last path
// component; an empty text names no base name, so the chosen folder is joined as "DIR/".
std::string baseNameForFolderChoice(std::string_view text);

// Join after a folder choice: folder + "/" + base name, so the base name survives.
std::string joinAfterFolderChoice(std::string_view folder, std::string_view baseName);

// Start-up default when the profile names no folder: home/Documents + "/Image".
std::string defaultSaveFolderText(std::string_view homeFolder);

// The form stored at termination: a non-empty text ending in "/" gets "Image" appended, so that
// it reads back as the same folder and base name.
std::string savePathForProfile(std::string_view text);

// Creates `folder` with its missing parents when nothing exists at it. With `report` the
// outcome goes to the console ("Success!" or "Error! <reason>"), as the split of a text ending
// in "/" does; Scan's own creation of a missing output folder is quiet, since a failure shows
// as a failed save. Returns false only when creation failed.
bool createSaveFolder(const std::string& folder, bool report = true);

}  // namespace savefolder
