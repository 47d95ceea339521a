#pragma once
// What the writers need from the application: the free-space check, the out-of-memory alert,
// the edition code, the folder whose volume the BMP writer measures, and the fixed scratch
// paths. The application supplies one object for the whole run; tests supply their own.

#include <cstdint>
#include <string>

#include "product/Paths.h"

class OutputServices {
 public:
  virtual ~OutputServices() = default;

  // 1 when the file system holding `volumePath` has at least `bytes` free, else -1.
  virtual int checkFreeDiskSpace(std::int64_t bytes, const std::string& volumePath) = 0;
  // The "ShowNoMem" alert.
  virtual void showMemoryNotEnoughMessage() = 0;
  // The edition code (0 to 7) of this program.
  virtual int editionCode() const = 0;
  // The output folder of the current scan; the BMP writer measures its volume.
  virtual std::string createFolerprofileFolderName() const = 0;
  // Scratch paths: the assembly results TmpImage.pdf and TmpImage.tif.
  virtual const Paths& paths() const = 0;
  // Whether the file a writer makes at `path` is a saved page that claims its name (never
  // replacing what is there) rather than a file that replaces the one at the path.
  virtual bool claimsName(const std::string& /*path*/) const { return false; }
  // The name a saved file tries next when `taken` was taken by someone else between the choice
  // of the name and the file's arrival; "" gives up (the write then fails).
  virtual std::string nameAfterTaken(const std::string& /*taken*/) { return ""; }
  // Where a saved file finally went (`requested` unless its name was taken meanwhile).
  virtual void fileSaved(const std::string& /*requested*/, const std::string& /*path*/) {}
};
