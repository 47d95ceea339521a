#include "output/BatchRecovery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "output/BatchJournal.h"
#include "output/FileWrite.h"
#include "output/FolderEntries.h"
#include "output/FreeDiskSpace.h"
#include "output/MetadataRewrite.h"
#include "output/OutputServices.h"
#include "output/PdfAssembly.h"
#include "output/SaveDispatcher.h"
#include "output/TiffAssembly.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/FileManager.h"

namespace {

// The writers' services at start, with no batch running: the file claims its name in the
// output folder like the batch's own file would have, and no alert comes from here (the one
// that tells of the recovery comes once the interface speaks its language).
class RecoveryServices final : public OutputServices {
 public:
  RecoveryServices(const Paths& paths, int editionCode, std::string outputFolder)
      : paths_(paths), editionCode_(editionCode), outputFolder_(std::move(outputFolder)) {}

  int checkFreeDiskSpace(std::int64_t bytes, const std::string& volumePath) override {
    return ::checkFreeDiskSpace(bytes, volumePath);
  }
  void showMemoryNotEnoughMessage() override {}
  int editionCode() const override { return editionCode_; }
  std::string createFolerprofileFolderName() const override { return outputFolder_; }
  const Paths& paths() const override { return paths_; }
  bool claimsName(const std::string& path) const override {
    const std::string& scratch = paths_.scratchFolder;
    return !(path.size() > scratch.size() && path.compare(0, scratch.size(), scratch) == 0 &&
             path[scratch.size()] == '/');
  }
  std::string nameAfterTaken(const std::string& taken) override {
    return nextNumberedName(taken).value_or("");
  }
  void fileSaved(const std::string& requested, const std::string& path) override {
    saved_[requested] = path;
  }
  std::string savedPathFor(const std::string& requested) const {
    auto it = saved_.find(requested);
    return it == saved_.end() ? requested : it->second;
  }

 private:
  const Paths& paths_;
  int editionCode_;
  std::string outputFolder_;
  std::map<std::string, std::string> saved_;
};

bool isRegularFile(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The complete pages of the batch: every page file under its final name in the batch's page
// folder (a writer puts a page there only once it is whole, so one that arrived after the last
// journal entry counts too); temporaries are hidden names and left out.
std::vector<std::string> completePages(const std::string& folder, const BatchJournal& journal) {
  const std::string extension = journal.format == 4 ? ".jpg" : ".tif";
  std::vector<std::string> pages;
  for (const std::string& name : folderEntryNames(folder)) {
    if (name.empty() || name.front() == '.' || !name.ends_with(extension)) continue;
    if (isRegularFile(folder + "/" + name)) pages.push_back(name);
  }
  for (const std::string& name : journal.pages) {
    if (std::find(pages.begin(), pages.end(), name) == pages.end() &&
        isRegularFile(folder + "/" + name))
      pages.push_back(name);
  }
  return pages;
}

}  // namespace

std::optional<RecoveredBatch> recoverUnfinishedBatch(const Paths& paths, int editionCode,
                                                     bool extendedTiff) {
  if (paths.scratchFolder.empty()) return std::nullopt;
  std::optional<BatchJournal> journal = readBatchJournal(paths.scratchFolder);
  if (!journal) return std::nullopt;
  const std::string pageFolder = paths.scratchFolder + "/" + journal->pageFolder;
  const std::vector<std::string> pages = completePages(pageFolder, *journal);
  if (pages.empty()) return std::nullopt;

  // Only the complete pages go into the file: they are linked into a folder of their own.
  const std::string folder = paths.scratchFolder + "/Recovery";
  fb::fm::removeItem(folder);
  if (::mkdir(folder.c_str(), 0700) != 0) return RecoveredBatch{pages.size(), journal->target, ""};
  for (const std::string& name : pages) {
    const std::string from = pageFolder + "/" + name;
    const std::string to = folder + "/" + name;
    if (::link(from.c_str(), to.c_str()) != 0) fb::fm::copyItem(from, to);
  }

  const std::string& target = journal->target;
  const std::string outputFolder = target.substr(0, target.rfind('/'));
  // The folder the batch saved into may have gone since; it is the user's own choice of folder,
  // so it is made again as the scan made it.
  if (!outputFolder.empty()) fb::fm::createDirectory(outputFolder, true);
  // A run killed while it assembled this very file left its temporary there.
  if (!outputFolder.empty()) fb::file::removeAbandonedTemporaries(outputFolder, &isSavedPageName);
  RecoveryServices services(paths, editionCode, outputFolder);
  int result;
  if (journal->format == 4) {
    result = CreateMPDFTo(services, folder + "/", TextLayers{}, target);
  } else {
    result = extendedTiff ? mergeTiffImageExTo(services, folder + "/", target)
                          : mergeTiffImageAtOwnResolutionTo(services, folder + "/", target);
  }
  fb::fm::removeItem(folder);
  if (result < 0) {
    fb::consolef("The %zu pages of an interrupted scan could not be written to %s.", pages.size(),
                 target.c_str());
    return RecoveredBatch{pages.size(), journal->target, ""};
  }
  const std::string saved = services.savedPathFor(target);
  if (journal->format == 4) replacePDFProducer(services, saved, journal->producer);
  fb::consolef("The %zu pages of an interrupted scan were saved to %s.", pages.size(),
               saved.c_str());
  return RecoveredBatch{pages.size(), target, saved};
}
