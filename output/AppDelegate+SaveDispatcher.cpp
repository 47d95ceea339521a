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
#include "output/AppDelegate+OutputServices.h"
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

std::int32_t AppDelegate::saveXferDatatoMedia(fb::image::Bitmap& page, fb::image::Image& orgImage,
                                              std::uint8_t* tmppDst1, double xRes, double yRes,
                                              const TW_IMAGEINFO& imageInfomation,
                                              std::int64_t /*imageBytesPerLine*/) {
  fblog::entry("saveXferDatatoMedia");
  AppOutputServices services(*this);
  // The page's own horizontal resolution stands for xRes; both carry the same value.
  xRes = fix32ToFloat(imageInfomation.XResolution);
  const std::uint32_t xDpi = integerResolution(xRes);
  const std::uint32_t yDpi = integerResolution(yRes);

  if (output.mMenuFileSave == 0) {
    fblog::event("saveXferDatatoMedia", "mMenuFileSave = 0");
    // The preview page lives in the private scratch folder; its result is not examined.
    saveAsBMPWithName(services, tmppDst1, page, xDpi, yDpi, paths().previewPage);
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
    fblog::exit("saveXferDatatoMedia");
    return 0;
  }

  if (gSweptFolders.insert(output.createFolerprofileFolderName).second) {
    int removed =
        fb::file::removeAbandonedTemporaries(output.createFolerprofileFolderName, &isOurTarget);
    if (removed > 0) fblog::intValue("abandoned temporaries removed", removed);
  }
  const std::int32_t format = effectiveFormat(profile.profileFileformatSelect);
  PageName name = choosePageName(output.createFolerprofileFolderName, output.saveImageName, format,
                                 output.currentPage, gFirstPageOfBatch, nameIsTaken);
  output.currentPage = name.currentPage;
  gFirstPageOfBatch = name.firstPageOfBatch;
  std::string path = name.path;
  if (pageList.nonFileSaveImageInTempFolder) dropPreviewPage();
  // A page whose name another instance took meanwhile goes to the next free number: the
  // metadata rewrite, the page list and the counter follow it there.
  auto followClaim = [&] {
    std::string saved = services.savedPathFor(path);
    if (saved == path) return;
    path = saved;
    if (std::optional<std::int32_t> number = numberOfName(saved)) output.currentPage = *number;
  };

  const std::string batchFolder = paths().multiImageFolder();
  const std::string scratchVolume = paths().tempFolder;
  std::int32_t result = 0;
  if (std::optional<std::int32_t> fault = pageWriteFaultForNextPage()) {
    result = *fault;
  } else {
    switch (format) {
      case FILEFORMAT_BMP:
        result = saveAsBMPWithName(services, tmppDst1, page, xDpi, yDpi, path);
        followClaim();
        break;
      case FILEFORMAT_JPG:
        // The maker and model go in with the page's one write.
        result = saveAsJpegWithName(services, orgImage, kImageTypeJPEG, path,
                                    output.createFolerprofileFolderName, static_cast<int>(xDpi),
                                    static_cast<int>(yDpi), &profile.scannerName);
        followClaim();
        break;
      case FILEFORMAT_GIF:
        result = saveAsJpegWithName(services, orgImage, kImageTypeGIF, path,
                                    output.createFolerprofileFolderName, static_cast<int>(xDpi),
                                    static_cast<int>(yDpi));
        followClaim();
        break;
      case FILEFORMAT_PDF: {
        // The batch folder holds this one page only: the page number is not advanced.
        const std::string pageFile = batchPageName(batchFolder, output.currentMultiPage, ".jpg");
        result = saveAsJpegWithName(services, orgImage, kImageTypeJPEG, pageFile, scratchVolume,
                                    static_cast<int>(xDpi), static_cast<int>(yDpi));
        // The producer goes in with the file's one write.
        if (result >= 0)
          result = CreatePDF(services, batchFolder + "/", path, &profile.scannerName);
        followClaim();
        // The image-only file stands until the page's text layer replaces it.
        if (result >= 0 && profile.profileSearchablePDF != 0)
          recogniseOnePagePdf(page, xRes, pageFile, path);
        break;
      }
      case FILEFORMAT_MPDF: {
        // The batch's first page names the file; a batch that did not start at page number 1
        // (one the source started from its own dialog) still gets its file.
        if (gBatchFilePath.empty()) gBatchFilePath = path;
        const std::string pageFile = batchPageName(batchFolder, output.currentMultiPage, ".jpg");
        result = saveAsJpegWithName(services, orgImage, kImageTypeJPEG, pageFile, scratchVolume,
                                    static_cast<int>(xDpi), static_cast<int>(yDpi));
        if (result < 0) break;
        if (profile.profileSearchablePDF != 0) recogniseMultiPagePdfPage(page, xRes, pageFile);
        ++output.currentMultiPage;
        break;
      }
      case FILEFORMAT_TIF:
        result = saveAsJpegWithName(services, orgImage, kImageTypeTIFF, path,
                                    output.createFolerprofileFolderName, static_cast<int>(xDpi),
                                    static_cast<int>(yDpi), &profile.scannerName);
        followClaim();
        break;
      case FILEFORMAT_MTIF: {
        if (gBatchFilePath.empty()) gBatchFilePath = path;
        const std::string pageFile = batchPageName(batchFolder, output.currentMultiPage, ".tif");
        // The page stays in the batch folder until the batch is assembled.
        result = saveAsJpegWithName(services, orgImage, kImageTypeTIFF, pageFile, scratchVolume,
                                    static_cast<int>(xDpi), static_cast<int>(yDpi),
                                    &profile.scannerName);
        if (result < 0) break;
        if (gBatchScaledFilePath.empty()) {
          gBatchScaledFilePath = batchPageName(paths().scratchFolder, output.currentPage, ".tif");
        }
        // The scaled copy's folder names the same file (a second link where the file system
        // allows one, not a second copy of its bytes). A page missing there only leaves the
        // merged copy without it.
        linkOrCopyPage(pageFile, batchPageName(paths().multiImageScaleFolder(),
                                               output.currentMultiPage, ".tif"));
        ++output.currentMultiPage;
        break;
      }
      case FILEFORMAT_PNG:
        result = saveAsJpegWithName(services, orgImage, kImageTypePNG, path,
                                    output.createFolerprofileFolderName, static_cast<int>(xDpi),
                                    static_cast<int>(yDpi));
        followClaim();
        break;
    }
  }

  if (result < 0) {
    // A failed writer leaves nothing under the name (its file appears only once complete), and
    // whatever is there now may be another instance's page: nothing is removed.
    fblog::intValueStatus("saveXferDatatoMedia", "result", result);
    fblog::exit("saveXferDatatoMedia");
    return result;
  }

  fblog::event("saveXferDatatoMedia", "add to ImageFilePath");
  pageList.imageFilePath.push_back(format == FILEFORMAT_MTIF ? gBatchScaledFilePath : path);
  if (format != FILEFORMAT_MPDF && format != FILEFORMAT_MTIF) ++output.currentPage;
  fblog::exit("saveXferDatatoMedia");
  return 0;
}
