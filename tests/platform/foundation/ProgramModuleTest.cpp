// The program's modules: where a program finds them, what a missing file, a file that is no
// module and a missing entry give, and the entries of the built PDF module.
#include "platform/foundation/ProgramModule.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/Console.h"
#include "support/TempDir.h"

namespace {

const std::string kPdfModule = std::string(FB_TEST_BUNDLE_DIR) + "/Contents/PlugIns/PdfEngine.so";

TEST(ProgramModule, LivesInThePlugInsFolderBesideTheProgramsFolder) {
  struct Case {
    const char* executable;
    const char* name;
    const char* path;
  } cases[] = {
      {"/usr/lib/feederbench/FeederBench.app/Contents/MACOS/feederbench-cli", "PdfEngine",
       "/usr/lib/feederbench/FeederBench.app/Contents/PlugIns/PdfEngine.so"},
      {"/home/a/build/FeederBench.app/Contents/MACOS/feederbench", "TextRecognition",
       "/home/a/build/FeederBench.app/Contents/PlugIns/TextRecognition.so"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fb::programModulePath(c.executable, c.name), c.path) << c.executable;
}

TEST(ProgramModule, WhatCannotBeLoadedIsNullWithAConsoleLine) {
  fbtest::TempDir dir;
  const std::string missing = dir.str() + "/Missing.so";
  const std::string notAModule = dir.str() + "/Text.so";
  fbtest::writeFile(notAModule, "not a shared object\n");
  fb::ConsoleCapture console;
  EXPECT_EQ(fb::moduleSymbol(missing, "fb_pdf_writer_engine"), nullptr);
  EXPECT_TRUE(console.contains("Program module not loaded: " + missing)) << console.lines().size();
  EXPECT_EQ(fb::moduleSymbol(notAModule, "fb_pdf_writer_engine"), nullptr);
  EXPECT_TRUE(console.contains("Program module not loaded: " + notAModule));
  EXPECT_EQ(fb::moduleSymbol(kPdfModule, "fb_no_such_entry"), nullptr);
  EXPECT_TRUE(console.contains("Program module " + kPdfModule + " lacks fb_no_such_entry"));
}

// The module exports its engines' entries (and only what its version script names); loaded
// once, it answers the same address again.
TEST(ProgramModule, TheBuiltPdfModuleHasBothEntries) {
  for (const char* entry : {"fb_pdf_reader_engine", "fb_pdf_writer_engine"}) {
    void* first = fb::moduleSymbol(kPdfModule, entry);
    ASSERT_NE(first, nullptr) << entry;
    EXPECT_EQ(fb::moduleSymbol(kPdfModule, entry), first) << entry;
  }
  fb::ConsoleCapture console;
  EXPECT_EQ(fb::moduleSymbol(kPdfModule, "_ZN2fb3pdf9pdfNumberB5cxx11Ed"), nullptr);
}

}  // namespace
