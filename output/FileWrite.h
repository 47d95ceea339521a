#pragma once
// The writers' own file calls, and the one place where the file layer's Status becomes the
// system's writer result. Atomic writes and whole-file reads come from the file layer
// (platform/foundation/FileWrite.h, FileRead.h).
//
// Every writer puts its file together in a temporary beside the target and moves it into place
// only once it is complete, so a killed run never leaves part of a page under a final name. A
// scratch file then replaces what is there. A saved page (OutputServices::claimsName) claims
// its name instead: when someone else (a second instance saving into the same folder) took the name
// meanwhile, it goes to the name OutputServices::nameAfterTaken gives, and
// OutputServices::fileSaved hears where it went.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/foundation/FileWrite.h"
#include "platform/foundation/Status.h"

class OutputServices;

// 1 when written, -2 for a full disk, -1 for any other failure.
int writerResult(const fb::Status& status);

// A writer's file on its way to `path`.
class OutputFile {
 public:
  // `services` may be null: the file then replaces whatever is at the path.
  OutputFile(OutputServices* services, const std::string& path);
  fb::Status open();
  fb::Status write(const void* data, std::size_t length);
  // Puts the complete file in place (see above); nothing is left behind on failure.
  fb::Status place();

 private:
  OutputServices* services_;
  std::string path_;
  bool claims_ = false;
  fb::file::AtomicFile file_;
};

// The whole of `bytes` as one OutputFile.
fb::Status writeOutputFile(OutputServices* services, const std::string& path,
                           const std::uint8_t* bytes, std::size_t length);

// Moves a finished file (an assembled multi-page result in the scratch folder) to `path` as a
// saved file: its name is claimed as above, and across file systems the copy, too, arrives
// under the name only once complete. The source is gone afterwards on success only.
fb::Status moveOutputFile(OutputServices& services, const std::string& from,
                          const std::string& path);

// Whether a file name is one this program saves pages under ("<base>_<digits>.<extension>"
// with one of its extensions): the targets whose abandoned temporaries a run removes.
bool isSavedPageName(std::string_view name);

// Removes a file left at `path` by a failed write: a regular file or a symbolic link only.
void removePartialFile(const std::string& path);
