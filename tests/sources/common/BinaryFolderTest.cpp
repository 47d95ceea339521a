/*
 * Checks that a code address leads to the folder of the loaded binary that contains it, and that
 * an address in no binary gives ".". The folder of /proc/self/exe, a Linux path, is the reference
 * for the program itself.
 */
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <filesystem>

#include "sources/common/BinaryFolder.h"

using fb::sourcekit::folderOfBinaryHolding;
namespace fs = std::filesystem;

namespace {
// Internal linkage keeps this function's address inside the test program.
int aFunctionOfThisProgram() {
  return 42;
}
}  // namespace

TEST(BinaryFolder, AFunctionOfThisProgramIsInTheProgramsFolder) {
  const fs::path program = fs::read_symlink("/proc/self/exe");
  const fs::path folder =
      folderOfBinaryHolding(reinterpret_cast<const void*>(&aFunctionOfThisProgram));
  EXPECT_TRUE(folder.is_absolute()) << folder;
  // Compares the directories themselves and not their spelling, so a path through a symbolic link
  // also matches.
  EXPECT_TRUE(fs::equivalent(folder, program.parent_path())) << folder;
}

TEST(BinaryFolder, AFunctionOfALibraryIsInTheLibrarysFolder) {
  const fs::path program = fs::read_symlink("/proc/self/exe");
  const fs::path folder = folderOfBinaryHolding(reinterpret_cast<const void*>(&::uname));
  EXPECT_TRUE(folder.is_absolute()) << folder;
  EXPECT_TRUE(fs::is_directory(folder)) << folder;
  EXPECT_FALSE(fs::equivalent(folder, program.parent_path())) << folder;
}

TEST(BinaryFolder, AnAddressOfNoLoadedObjectGivesTheWorkingFolder) {
  int onTheStack = 0;
  EXPECT_EQ(folderOfBinaryHolding(&onTheStack), ".");
  EXPECT_EQ(folderOfBinaryHolding(nullptr), ".");
}
