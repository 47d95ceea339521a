#pragma once
// Every fixed path of the system in one value. The defaults are the system's own literal
// paths; tests and the headless front end build it on temporary folders with under().

#include <string>

#include "platform/twain/SourcesFolder.h"

struct Paths {
  // Installed data-source bundles ("NAME.ds" folders).
  std::string sourcesFolder = fb::dsm::kDefaultSourcesFolder;
  // Scratch folder with the batch folders and the assembly results.
  std::string scratchFolder = "/tmp/ZelvoraTempImage";
  // Folder whose volume is measured for the scratch files ("/tmp").
  std::string tempFolder = "/tmp";
  // The preview-only page.
  std::string previewPage = "/tmp/ZFB_image.bmp";
  // The thumbnail conversion file.
  std::string thumbnailFile = "/tmp/1.jpg";
  // Debug-log configuration; the log file lives in its folder.
  std::string debugConfig = "/tmp/DrvLog/Debug.conf";
  // The application bundle ("…/FeederBench.app"); empty until the front end sets it.
  std::string bundlePath;

  std::string multiImageFolder() const { return scratchFolder + "/MultiImage"; }
  std::string multiImageScaleFolder() const { return scratchFolder + "/MultiImage_Scale"; }
  std::string tmpImagePdf() const { return scratchFolder + "/TmpImage.pdf"; }
  std::string tmpImageTif() const { return scratchFolder + "/TmpImage.tif"; }
  std::string resourcesFolder() const { return bundlePath + "/Contents/Resources"; }
  std::string infoPlist() const { return bundlePath + "/Contents/Info.plist"; }
  std::string profileFile() const { return bundlePath + "/Contents/MACOS/ZvFeederBench_lng.plist"; }

  // Every fixed path moved under `root` (which must exist), keeping the bundle as given.
  // "/tmp/x" becomes root + "/tmp/x", the sources folder root + "/Library/…".
  static Paths under(const std::string& root, const std::string& bundlePath);
};
