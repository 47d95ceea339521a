#pragma once
// The application on temporary paths with the main window's own classes (page cell, preview,
// save-folder field) and one virtual feeder, launched as the program starts. The page list's
// process-wide values start at 0 in every test (the fixture's fresh start puts them back).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/InterfaceResource.h"
#include "app/MainWindowClasses.h"
#include "platform/graphics/RecordingContext.h"
#include "support/AppFixture.h"
#include "ui/CellInfo.h"
#include "ui/CustomCell.h"
#include "ui/ImageView.h"
#include "ui/PageFiles.h"

namespace windowtest {

namespace fs = std::filesystem;

class WindowFixture : public fbtest::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    installMainWindowClasses();
    addSource("Feeder.ds", "LeafKeeper Virtual Feeder");
    launch();
    ASSERT_FALSE(app_->isTerminated());
    ASSERT_NE(app_->outlets.mImageView, nullptr);
  }
  void TearDown() override { AppFixture::TearDown(); }

  AppDelegate& app() { return *app_; }
  ImageView& preview() { return *app_->outlets.mImageView; }
  std::string scans(const std::string& name) const { return root_.str() + "/Scans/" + name; }

  // A producer's step: the path appended, the loader called, the table reloaded.
  void addPages(const std::string& path, int times = 1) {
    for (int i = 0; i < times; ++i) app_->pageList.imageFilePath.push_back(path);
    app_->GetImageFromImageFolder();
    app_->outlets._tableViewMain->reloadData();
  }
  std::string addJpeg(const std::string& name, PageSpec spec = {}) {
    std::string path = scans(name);
    writeJpeg(path, spec);
    addPages(path);
    return path;
  }
};

}  // namespace windowtest
