// The four alerts of the scanning road and the free-disk-space check the writers call.
#include <string>

#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "log/Log.h"
#include "output/FreeDiskSpace.h"

namespace {

// A modal alert titled with one blank, its message the key's text in the interface language
// (the key itself when there is none), and the platform's one default button.
void runKeyedAlert(fb::ui::Presenter& presenter, const char* key) {
  fb::ui::Alert alert;
  alert.key = key;
  // Assigned as a string: GCC 12's optimiser warns falsely (-Wrestrict) on the literal here.
  alert.title = std::string(" ");
  alert.message = AppDelegate::localizedText(gAlertLangBundle, key);
  presenter.runAlert(alert);
}

}  // namespace

void AppDelegate::showMemoryNotEnoughMessage() {
  fblog::entry("showMemoryNotEnoughMessage");
  runKeyedAlert(presenter(), "ShowNoMem");
  fblog::exit("showMemoryNotEnoughMessage");
}

void AppDelegate::showNoDisplayImageMessage() {
  fblog::entry("showNoDisplayImageMessage");
  // Shown once per Scan at most: a long batch of large pages does not repeat it.
  if (gNoDisplayAlertState == 0) {
    runKeyedAlert(presenter(), "NoDisplayImage");
    gNoDisplayAlertState = 1;
  }
  fblog::exit("showNoDisplayImageMessage");
}

void AppDelegate::showNoImageSaveMessage() {
  fblog::entry("showNoImageSaveMessage");
  runKeyedAlert(presenter(), "NoSaveImage");
  fblog::exit("showNoImageSaveMessage");
}

void AppDelegate::showNoEnoughDiskSpaceMessage() {
  fblog::entry("showNoEnoughDiskSpaceMessage");
  runKeyedAlert(presenter(), "NoEnoughDiskSpace");
  fblog::exit("showNoEnoughDiskSpaceMessage");
}

void AppDelegate::showRecoveredBatchMessage(const RecoveredBatch& batch) {
  fblog::entry("showRecoveredBatchMessage");
  const char* key = batch.path.empty() ? "BatchNotRecovered" : "BatchRecovered";
  std::string message = localizedText(gAlertLangBundle, key);
  // Each language puts the count ("%d") and the file ("%@") where its sentence needs them.
  if (std::size_t at = message.find("%d"); at != std::string::npos)
    message.replace(at, 2, std::to_string(batch.pages));
  if (std::size_t at = message.find("%@"); at != std::string::npos)
    message.replace(at, 2, batch.path.empty() ? batch.target : batch.path);
  fb::ui::Alert alert;
  alert.key = key;
  alert.title = std::string(" ");
  alert.message = message;
  presenter().runAlert(alert);
  fblog::exit("showRecoveredBatchMessage");
}

std::int32_t AppDelegate::checkFreeDiskSpace(std::int64_t bytes, const std::string& volumePath) {
  return ::checkFreeDiskSpace(bytes, volumePath);
}
