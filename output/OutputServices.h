#pragma once
// What the writers need from the application: the free-space check, the out-of-memory alert,
// the edition code, the folder whose volume the BMP writer measures, and the fixed scratch
// paths. The application supplies one object for the whole run; tests supply their own.

#include <cstdint>
#include <string>

#include "app/Paths.h"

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
};
