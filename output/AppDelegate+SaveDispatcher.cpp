// The save dispatcher: one call per page of a batch. In save mode the page gets the next free
// numbered name, is written in the chosen format (or, for the two multi-page formats, into the
// batch folder for the assembly after the batch) and its path is registered for the page list;
// in preview mode it replaces the one preview page and is shown at once.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "log/Log.h"
#include "log/LogScope.h"
#include "output/AppDelegate+OutputServices.h"
#include "output/BatchJournal.h"
#include "output/BmpWriter.h"
#include "output/FileWrite.h"
#include "output/MetadataRewrite.h"
#include "output/PdfAssembly.h"
#include "output/RasterEncoder.h"
#include "output/SaveDispatcher.h"
#include "platform/foundation/FileManager.h"
#include "twain/MemoryTransfer.h"

namespace {

// The output folders this run has cleaned of the temporaries a killed run left behind.
std::set<std::string> gSweptFolders;

bool isOurTarget(std::string_view name) {
  return isSavedPageName(name);
}

// The journal of the running multi-page batch (output/BatchJournal.h).
BatchJournal gJournal;

// Rewrites the journal: the batch's file and the pages received so far. A journal that cannot
// be written costs only the recovery of a batch that is killed; the batch goes on.
void writeJournal(const std::string& scratchFolder) {
  if (scratchFolder.empty()) return;
  if (fb::Status written = writeBatchJournal(scratchFolder, gJournal); !written)
    fblog::textValue("batch journal", written.message());
}

// Called when a page of a multi-page batch is about to be written (`pageFile` empty) and
// once it is complete: the batch's first call records its file before any page is written, and
// every complete page is added.
void journalPage(const AppDelegate& app, std::int32_t format, const std::string& pageFile) {
  const bool first = gJournal.target.empty();
  if (first)
    gJournal = BatchJournal{format, gBatchFilePath, app.profile.scannerName, "MultiImage", {}};
  if (!pageFile.empty()) gJournal.pages.push_back(pageFile.substr(pageFile.rfind('/') + 1));
  if (first || !pageFile.empty()) writeJournal(app.paths().scratchFolder);
}

// A resolution as the writers that take integers get it: truncated toward zero; a negative
// one (which no page can have) as 0.
std::uint32_t integerResolution(double dpi) {
  if (!(dpi > 0)) return 0;
  return static_cast<std::uint32_t>(std::min(dpi, 4294967295.0));
}

// A second name for a page file; a copy where no link can be made. Nothing ever writes into a
// page file after it is in place (writers replace files whole), so both names keep the page.
void linkOrCopyPage(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) != 0) fb::fm::copyItem(from, to);
}

}  // namespace

// Preview mode: the page replaces the one preview page and is shown at once.
void AppDelegate::showPreviewPage(AppOutputServices& services, std::uint8_t* bmpData,
                                  fb::image::Bitmap& page, std::uint32_t xDpi, std::uint32_t yDpi) {
  // The preview page lives in the private scratch folder; its result is not examined.
  saveAsBMPWithName(services, bmpData, page, xDpi, yDpi, paths().previewPage);
  // The new page is loaded afresh: the previous preview page leaves with its record.
  if (pageList.nonFileSaveImageInTempFolder) dropPreviewPage();
  pageList.imageFilePath.push_back(paths().previewPage);
  GetImageFromImageFolder();
  if (outlets._tableViewMain) outlets._tableViewMain->reloadData();
  if (outlets.previewView) outlets.previewView->setFrame(display.orgRect);
  previewSetFitorAcutalImage(pageList._fitOrAcutalImage);
  // A page the loader could not show leaves the preview as it was; the last record is then
  // a saved page, not this one.
  pageList.nonFileSaveImageInTempFolder = previewPageListed();
  if (pageList.nonFileSaveImageInTempFolder) {
    const auto last = static_cast<std::int32_t>(pageList.cellInfos.size()) - 1;
    if (pageList._fitOrAcutalImage == 1) {
      showFitlSizeImage(last);
    } else {
      showActualSizeImage(last);
    }
  }
  pageList._selectedRaw = -1;
}

// The next free numbered name in the output folder (cleaned first, once per run, of the
// temporaries a killed run left behind); the preview page leaves the page list.
std::string AppDelegate::nextSavedPagePath(std::int32_t format) {
  if (gSweptFolders.insert(output.createFolerprofileFolderName).second) {
    int removed =
        fb::file::removeAbandonedTemporaries(output.createFolerprofileFolderName, &isOurTarget);
    if (removed > 0) fblog::intValue("abandoned temporaries removed", removed);
  }
  PageName name = choosePageName(output.createFolerprofileFolderName, output.saveImageName, format,
                                 output.currentPage, gFirstPageOfBatch, nameIsTaken);
  output.currentPage = name.currentPage;
  gFirstPageOfBatch = name.firstPageOfBatch;
  if (pageList.nonFileSaveImageInTempFolder) dropPreviewPage();
  return name.path;
}

// A page whose name another instance took meanwhile goes to the next free number: the
// metadata rewrite, the page list and the counter follow it there.
void AppDelegate::followClaimedName(AppOutputServices& services, std::string& path) {
  std::string saved = services.savedPathFor(path);
  if (saved == path) return;
  path = saved;
  if (std::optional<std::int32_t> number = numberOfName(saved)) output.currentPage = *number;
}

std::int32_t AppDelegate::writeOnePagePdf(AppOutputServices& services, std::string& path,
                                          fb::image::Bitmap& page, fb::image::Image& orgImage,
                                          double xRes, std::uint32_t xDpi, std::uint32_t yDpi) {
  const std::string batchFolder = paths().multiImageFolder();
  // The batch folder holds this one page only: the page number is not advanced.
  const std::string pageFile = batchPageName(batchFolder, output.currentMultiPage, ".jpg");
  std::int32_t result =
      saveAsJpegWithName(services, orgImage, kImageTypeJPEG, pageFile, paths().tempFolder,
                         static_cast<int>(xDpi), static_cast<int>(yDpi));
  // The producer goes in with the file's one write.
  if (result >= 0) result = CreatePDF(services, batchFolder + "/", path, &profile.scannerName);
  followClaimedName(services, path);
  // The image-only file stands until the page's text layer replaces it.
  if (result >= 0 && profile.profileSearchablePDF != 0)
    recogniseOnePagePdf(page, xRes, pageFile, path);
  return result;
}

// A page of a multi-page batch: written into the batch folder for the assembly after the
// batch, and journalled.
std::int32_t AppDelegate::writeBatchPage(AppOutputServices& services, std::int32_t format,
                                         const std::string& path, fb::image::Bitmap& page,
                                         fb::image::Image& orgImage, double xRes,
                                         std::uint32_t xDpi, std::uint32_t yDpi) {
  const bool tiff = format == FILEFORMAT_MTIF;
  // The batch's first page names the file; a batch that did not start at page number 1
  // (one the source started from its own dialog) still gets its file.
  if (gBatchFilePath.empty()) gBatchFilePath = path;
  journalPage(*this, format, "");
  const std::string pageFile =
      batchPageName(paths().multiImageFolder(), output.currentMultiPage, tiff ? ".tif" : ".jpg");
  // The page stays in the batch folder until the batch is assembled.
  const std::int32_t result = saveAsJpegWithName(
      services, orgImage, tiff ? kImageTypeTIFF : kImageTypeJPEG, pageFile, paths().tempFolder,
      static_cast<int>(xDpi), static_cast<int>(yDpi), tiff ? &profile.scannerName : nullptr);
  if (result < 0) return result;
  journalPage(*this, format, pageFile);
  if (!tiff) {
    if (profile.profileSearchablePDF != 0) recogniseMultiPagePdfPage(page, xRes, pageFile);
  } else {
    if (gBatchScaledFilePath.empty()) {
      gBatchScaledFilePath = batchPageName(paths().scratchFolder, output.currentPage, ".tif");
    }
    // The scaled copy's folder names the same file (a second link where the file system
    // allows one, not a second copy of its bytes). A page missing there only leaves the
    // merged copy without it.
    linkOrCopyPage(pageFile,
                   batchPageName(paths().multiImageScaleFolder(), output.currentMultiPage, ".tif"));
  }
  ++output.currentMultiPage;
  return result;
}

// Save mode: the page written in the chosen format under `path` (which follows a name
// another instance claimed meanwhile).
std::int32_t AppDelegate::writeSavedPage(AppOutputServices& services, std::int32_t format,
                                         std::string& path, fb::image::Bitmap& page,
                                         fb::image::Image& orgImage, std::uint8_t* bmpData,
                                         double xRes, std::uint32_t xDpi, std::uint32_t yDpi) {
  if (std::optional<std::int32_t> fault = pageWriteFaultForNextPage()) return *fault;
  std::int32_t result = 0;
  switch (format) {
    case FILEFORMAT_BMP:
      result = saveAsBMPWithName(services, bmpData, page, xDpi, yDpi, path);
      break;
    case FILEFORMAT_JPG:
    case FILEFORMAT_TIF:
      // The maker and model go in with the page's one write.
      result = saveAsJpegWithName(services, orgImage,
                                  format == FILEFORMAT_JPG ? kImageTypeJPEG : kImageTypeTIFF, path,
                                  output.createFolerprofileFolderName, static_cast<int>(xDpi),
                                  static_cast<int>(yDpi), &profile.scannerName);
      break;
    case FILEFORMAT_GIF:
    case FILEFORMAT_PNG:
      result = saveAsJpegWithName(
          services, orgImage, format == FILEFORMAT_GIF ? kImageTypeGIF : kImageTypePNG, path,
          output.createFolerprofileFolderName, static_cast<int>(xDpi), static_cast<int>(yDpi));
      break;
    case FILEFORMAT_PDF:
      return writeOnePagePdf(services, path, page, orgImage, xRes, xDpi, yDpi);
    case FILEFORMAT_MPDF:
    case FILEFORMAT_MTIF:
      return writeBatchPage(services, format, path, page, orgImage, xRes, xDpi, yDpi);
    default:
      return result;
  }
  followClaimedName(services, path);
  return result;
}

std::int32_t AppDelegate::saveXferDatatoMedia(fb::image::Bitmap& page, fb::image::Image& orgImage,
                                              std::uint8_t* tmppDst1, double xRes, double yRes,
                                              const TW_IMAGEINFO& imageInfomation,
                                              std::int64_t /*imageBytesPerLine*/) {
  const fblog::Scope logged("saveXferDatatoMedia");
  AppOutputServices services(*this);
  // The page's own horizontal resolution stands for xRes; both carry the same value.
  xRes = fix32ToFloat(imageInfomation.XResolution);
  const std::uint32_t xDpi = integerResolution(xRes);
  const std::uint32_t yDpi = integerResolution(yRes);

  if (output.mMenuFileSave == 0) {
    fblog::event("saveXferDatatoMedia", "mMenuFileSave = 0");
    showPreviewPage(services, tmppDst1, page, xDpi, yDpi);
    return 0;
  }

  const std::int32_t format = effectiveFormat(profile.profileFileformatSelect);
  std::string path = nextSavedPagePath(format);
  const std::int32_t result =
      writeSavedPage(services, format, path, page, orgImage, tmppDst1, xRes, xDpi, yDpi);
  if (result < 0) {
    // A failed writer leaves nothing under the name (its file appears only once complete), and
    // whatever is there now may be another instance's page: nothing is removed.
    fblog::intValueStatus("saveXferDatatoMedia", "result", result);
    return result;
  }

  fblog::event("saveXferDatatoMedia", "add to ImageFilePath");
  pageList.imageFilePath.push_back(format == FILEFORMAT_MTIF ? gBatchScaledFilePath : path);
  if (format != FILEFORMAT_MPDF && format != FILEFORMAT_MTIF) ++output.currentPage;
  return 0;
}

void endBatchJournal(const std::string& scratchFolder) {
  gJournal = BatchJournal{};
  if (!scratchFolder.empty()) removeBatchJournal(scratchFolder);
}
