#pragma once
// A libtiff handle that writes its file front to back into an OutputFile: only the bytes after
// the latest settled point stay in memory (one page's strips and its directory), so a merged
// file of any number of pages never needs more than about a page of memory. libtiff goes back
// only to link the next directory into the previous one, which is kept until then.

#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "output/FileWrite.h"

class TiffStreamWriter {
 public:
  TiffStreamWriter(OutputServices* services, const std::string& path);
  ~TiffStreamWriter();
  TiffStreamWriter(const TiffStreamWriter&) = delete;
  TiffStreamWriter& operator=(const TiffStreamWriter&) = delete;

  // Opens the file and the libtiff handle (mode "w").
  fb::Status open();
  TIFF* tiff() const { return tiff_; }

  // Call after each TIFFWriteDirectory with the size the file had before it: every byte before
  // that point is final and goes to the file.
  bool settle(std::uint64_t offset);
  // The file's size so far.
  std::uint64_t size() const { return base_ + tail_.size(); }

  // Closes the handle and puts the complete file in place.
  fb::Status finish();

  // Why a libtiff call failed: the file's own failure (a full disk) when there was one.
  const fb::Status& fileStatus() const { return status_; }
  const std::string& libraryError() const { return libraryError_; }

 private:
  static tmsize_t readProc(thandle_t, void*, tmsize_t);
  static tmsize_t writeProc(thandle_t, void*, tmsize_t);
  static toff_t seekProc(thandle_t, toff_t, int);
  static int closeProc(thandle_t);
  static toff_t sizeProc(thandle_t);
  static int onError(TIFF*, void*, const char*, const char*, va_list);
  static int onWarning(TIFF*, void*, const char*, const char*, va_list);

  void fail(fb::Status status);

  OutputFile file_;
  TIFF* tiff_ = nullptr;
  std::uint64_t base_ = 0;          // bytes already in the file
  std::vector<std::uint8_t> tail_;  // the bytes from base_ on
  std::uint64_t position_ = 0;
  fb::Status status_;
  std::string libraryError_;
};
