/*
 * Writes and moves output files, treating saved pages and other files differently. An OutputFile
 * goes through open(), write() and place(), each step only after the one before succeeded. Files
 * that claim their name are placed with claim(), which can ask for another name, and the name they
 * got is reported through fileSaved(); the rest are committed with replacing allowed.
 */
#include "output/FileWrite.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "output/OutputServices.h"
#include "platform/foundation/FileRead.h"

int writerResult(const fb::Status& status) {
  if (status.ok()) return 1;
  return status.code() == fb::StatusCode::DiskFull ? -2 : -1;
}

// lstat does not follow links, so a symbolic link is removed itself and not its target.
// Directories and devices such as /dev/null are left alone.
void removePartialFile(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
    ::unlink(path.c_str());
}

namespace {

std::string nextName(void* context, const std::string& taken) {
  return static_cast<OutputServices*>(context)->nameAfterTaken(taken);
}

}  // namespace

OutputFile::OutputFile(OutputServices* services, const std::string& path)
    : services_(services), path_(path) {
  // Decided once, so that open() and place() follow the same policy. Without services nothing is
  // claimed, which is why place() may use services_ freely once claims_ is true.
  claims_ = services_ && services_->claimsName(path_);
}

fb::Status OutputFile::open() {
  fb::file::WritePolicy policy;
  // Scratch files are worthless after a crash anyway; saved pages reach the disk before their
  // name appears.
  policy.sync = claims_;
  policy.replace = !claims_;
  policy.keepReplacedMode = false;
  return file_.open(path_, policy);
}

fb::Status OutputFile::write(const void* data, std::size_t length) {
  return file_.write(data, length);
}

fb::Status OutputFile::place() {
  if (!claims_) return file_.commit();
  fb::Status status = file_.claim(&nextName, services_);
  if (status) services_->fileSaved(path_, file_.path());
  return status;
}

fb::Status writeOutputFile(OutputServices* services, const std::string& path,
                           const std::uint8_t* bytes, std::size_t length) {
  OutputFile file(services, path);
  fb::Status status = file.open();
  if (status) status = file.write(bytes, length);
  if (status) status = file.place();
  return status;
}

fb::Status moveOutputFile(OutputServices& services, const std::string& from,
                          const std::string& path) {
  std::string to = path;
  fb::Status status = fb::file::renameNoReplace(from, to);
  // Only a taken name is tried again: if Scan_00007.pdf exists, Scan_00008.pdf is next. Any other
  // error leaves the loop, and an empty next name returns the Exists status.
  while (!status && status.code() == fb::StatusCode::Exists) {
    to = services.nameAfterTaken(to);
    if (to.empty()) return status;
    status = fb::file::renameNoReplace(from, to);
  }
  if (status) {
    services.fileSaved(path, to);
    return status;
  }
  // EXDEV means that a rename cannot cross file systems. The copy starts from the requested path
  // again, and writeOutputFile() settles and reports the final name itself.
  if (status.systemError() != EXDEV) return status;
  // Another file system: copied through a temporary beside the target.
  auto bytes = fb::file::readFileBytes(from, fb::file::kNoReadLimit);
  if (!bytes) return bytes.status();
  status = writeOutputFile(&services, path, bytes->data(), bytes->size());
  // The source goes only once the copy is in place, so a failed copy loses nothing.
  if (status) ::unlink(from.c_str());
  return status;
}

bool isSavedPageName(std::string_view name) {
  static constexpr std::string_view kExtensions[] = {".bmp", ".jpg", ".gif",
                                                     ".pdf", ".tif", ".png"};
  for (std::string_view extension : kExtensions) {
    if (!name.ends_with(extension)) continue;
    std::string_view stem = name.substr(0, name.size() - extension.size());
    std::size_t digits = 0;
    while (digits < stem.size() &&
           std::isdigit(static_cast<unsigned char>(stem[stem.size() - 1 - digits])))
      ++digits;
    // Needs at least five digits after an underscore: Scan_00007.pdf passes, Scan_0007.pdf does
    // not. The size test covers a stem of digits alone, such as 00007.pdf, which has no character
    // before them to look at.
    return digits >= 5 && stem.size() > digits && stem[stem.size() - 1 - digits] == '_';
  }
  return false;
}
