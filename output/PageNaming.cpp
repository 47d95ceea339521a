// The numbered names of the saved pages and the choice of the next free one.
#include <sys/stat.h>

#include <cstdio>
#include <limits>
#include <string>

#include "output/SaveDispatcher.h"

const char* extensionForFormat(std::int32_t format) {
  // Indexed by format code: 3 and 4 share .pdf, 5 and 6 share .tif, and choosePageName tells 4 and
  // 6 apart from their twins.
  static constexpr const char* kExtensions[8] = {".bmp", ".jpg", ".gif", ".pdf",
                                                 ".pdf", ".tif", ".tif", ".png"};
  return kExtensions[effectiveFormat(format)];
}

// Keeps a code within the extension table: -1 or 8 becomes 0, which is .bmp.
std::int32_t effectiveFormat(std::int32_t format) {
  return format >= 0 && format <= 7 ? format : 0;
}

std::string numberedBaseName(const std::string& folder, const std::string& base,
                             std::int32_t counter) {
  char number[16];
  // Five digits are a minimum, not a limit: 7 gives 00007 and 123456 stays whole. The longest
  // 32-bit value takes 11 characters, which fits the buffer.
  std::snprintf(number, sizeof number, "%05d", counter);
  return folder + "/" + base + "_" + number;
}

std::string batchPageName(const std::string& folder, std::int32_t number, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "/Image_%05d", number);
  return folder + name + extension;
}

PageName choosePageName(const std::string& folder, const std::string& base, std::int32_t format,
                        std::int32_t currentPage, bool firstPageOfBatch,
                        const std::function<bool(const std::string&)>& exists) {
  const char* extension = extensionForFormat(format);
  PageName name{numberedBaseName(folder, base, currentPage) + extension, currentPage,
                firstPageOfBatch};
  // Only a first page looks for a free name; a later one keeps its number even if that name
  // exists.
  if (!firstPageOfBatch) return name;
  // With 00003 and 00004 present, a start at 3 ends at 5. The limit keeps the increment from
  // overflowing.
  while (exists(name.path) && name.currentPage < std::numeric_limits<std::int32_t>::max()) {
    ++name.currentPage;
    name.path = numberedBaseName(folder, base, name.currentPage) + extension;
  }
  const std::int32_t code = effectiveFormat(format);
  // Clearing the flag for these two codes means a caller that passes it back in skips the search
  // on its next page; the other codes search again.
  if (code == 4 || code == 6) name.firstPageOfBatch = false;
  return name;
}

namespace {

// Where the counter of a numbered name starts and ends: after the last "_", before the
// extension, digits only.
bool counterSpan(const std::string& path, std::size_t& begin, std::size_t& end) {
  end = path.rfind('.');
  std::size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a folder name, as in "/a.b/page", and is no extension.
  if (end == std::string::npos || (slash != std::string::npos && end < slash)) return false;
  begin = path.rfind('_', end);
  if (begin == std::string::npos || (slash != std::string::npos && begin < slash)) return false;
  ++begin;
  // Five digits is the least the names are printed with, ten the length of the largest 32-bit
  // number.
  if (end - begin < 5 || end - begin > 10) return false;
  for (std::size_t i = begin; i < end; ++i)
    if (path[i] < '0' || path[i] > '9') return false;
  return true;
}

}  // namespace

std::optional<std::int32_t> numberOfName(const std::string& path) {
  std::size_t begin = 0, end = 0;
  if (!counterSpan(path, begin, end)) return std::nullopt;
  // Ten digits can reach 9999999999, so the value is read in a wider type before the range check.
  long long value = std::stoll(path.substr(begin, end - begin));
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::optional<std::string> nextNumberedName(const std::string& path) {
  std::optional<std::int32_t> number = numberOfName(path);
  // The largest number has no successor, and adding one to it would overflow.
  if (!number || *number == std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  std::size_t begin = 0, end = 0;
  // The result can be ignored: numberOfName has already found a span in this same path.
  counterSpan(path, begin, end);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%05d", *number + 1);
  // "Image_00009.jpg" becomes "Image_00010.jpg", and 99999 grows to 100000.
  return path.substr(0, begin) + digits + path.substr(end);
}

bool nameIsTaken(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a symbolic link with a missing target still counts as taken.
  return ::lstat(path.c_str(), &st) == 0;
}

namespace {
PageWriteFault gPageWriteFault;
// Pages handed to the writers in save mode since the seam was last set.
std::int64_t gPagesWritten = 0;
}  // namespace

PageWriteFault setPageWriteFaultOverride(PageWriteFault fault) {
  // After the swap the parameter holds the previous override, which is returned so that the caller
  // can restore it.
  std::swap(gPageWriteFault, fault);
  gPagesWritten = 0;
  return fault;
}

std::optional<std::int32_t> pageWriteFaultForNextPage() {
  // Counts from 1, and also while no override is set.
  const std::int64_t pageNumber = ++gPagesWritten;
  return gPageWriteFault ? gPageWriteFault(pageNumber) : std::nullopt;
}
