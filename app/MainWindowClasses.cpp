/*
 * Registers factories with InterfaceResource that build the preview, the page cells and the
 * save-folder field, plus a connect step that makes one MainWindowDelegates object and hands it to
 * the page table and the split view. The lambdas capture nothing and get the application object as
 * an argument, so they can be installed before it exists.
 */
#include "app/MainWindowClasses.h"

#include "app/AppDelegate.h"
#include "app/InterfaceResource.h"
#include "app/MainWindowDelegates.h"
#include "ui/CustomCell.h"
#include "ui/ImageView.h"
#include "ui/SaveFolderTextField.h"

namespace {

// A row holds the thumbnail box (up to 25 + 123 points down) and the caption under it.
constexpr double kPageListRowHeight = 170;

}  // namespace

void installMainWindowClasses() {
  InterfaceResource::Factories factories;
  factories.saveFolderField = [](AppDelegate&) { return std::make_shared<SaveFolderTextField>(); };
  factories.previewView = [](AppDelegate& app) {
    auto view = std::make_shared<ImageView>();
    // Only the address is stored here; ownership goes to the caller with the returned pointer.
    app.outlets.mImageView = view.get();
    return view;
  };
  factories.pageCell = [](AppDelegate&) { return std::make_shared<CustomCell>(); };
  factories.connect = [](AppDelegate& app) {
    // The outlets hold the shared pointer, because the views below are given only the raw address.
    app.outlets.mainWindowDelegates = std::make_shared<MainWindowDelegates>(app);
    if (app.outlets._tableViewMain) {
      app.outlets._tableViewMain->setDataSource(app.outlets.mainWindowDelegates.get());
      app.outlets._tableViewMain->setDelegate(app.outlets.mainWindowDelegates.get());
      app.outlets._tableViewMain->setRowHeight(kPageListRowHeight);
    }
    if (app.outlets.feederBenchSplitView)
      app.outlets.feederBenchSplitView->setDelegate(app.outlets.mainWindowDelegates.get());
  };
  InterfaceResource::setFactories(std::move(factories));
}
