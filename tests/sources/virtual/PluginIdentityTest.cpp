/*
 * Asks loaded feeders who they are and compares the answer with their bundle's Info.plist, before
 * and after opening, then looks up symbols in the library. Identity queries need no open source,
 * so most checks run straight after loading.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>

#include "PluginHarness.h"
#include "platform/twain/PascalString.h"

using namespace fbtest;
using fb::plist::Dictionary;
using fb::twain::fromPascal;

namespace {
std::string text(const TW_STR32& field) {
  return fromPascal(field);
}
}  // namespace

TEST(PluginIdentity, TheBundlesOwnNamesWin) {
  struct Case {
    const char* name;
    const char* bundle;
    Dictionary info;
    const char* manufacturer;
    const char* product;
  } cases[] = {
      {"as shipped", kBundleName, {}, "Zelvora", "Zelvora Virtual Feeder"},
      {"renamed copy",
       "Second Feeder.ds",
       {{"Manufacturer", "Acme Imaging"}, {"ProductName", "Desk Feeder 9"}},
       "Acme Imaging",
       "Desk Feeder 9"},
      {"product only",
       "Third.ds",
       {{"ProductName", "Zelvora Feeder Two"}},
       "Zelvora",
       "Zelvora Feeder Two"},
  };
  for (const auto& c : cases) {
    // The keys are merged into the copy's plist, so "product only" keeps the shipped manufacturer.
    LoadedFeeder feeder(Dictionary{}, c.info, c.bundle);
    TW_IDENTITY id;
    // The filler makes any byte the source does not write visible, and the Id set next must come
    // back unchanged.
    std::memset(&id, 0xCD, sizeof id);
    id.Id = 31;
    ASSERT_EQ(feeder.call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS) << c.name;
    EXPECT_EQ(id.Id, 31u) << "the manager assigns the Id";
    EXPECT_EQ(text(id.Manufacturer), c.manufacturer) << c.name;
    EXPECT_EQ(text(id.ProductName), c.product) << c.name;
    EXPECT_EQ(text(id.ProductFamily), "LeafKeeper");
    EXPECT_EQ(text(id.Version.Info), "1.00");
    EXPECT_EQ(id.ProtocolMajor, 1);
    EXPECT_EQ(id.ProtocolMinor, 9);
    EXPECT_EQ(id.SupportedGroups, DG_CONTROL | DG_IMAGE);
    // Byte 0 is the length, so "Zelvora" fills bytes 0 to 7 and zeros are required from byte 8 on.
    for (std::size_t i = 1 + std::strlen(c.manufacturer); i < sizeof id.Manufacturer; ++i)
      ASSERT_EQ(id.Manufacturer[i], 0) << c.name << " byte " << i;
  }
}

TEST(PluginIdentity, TheIdentityIsAnsweredOpenOrNot) {
  LoadedFeeder feeder;
  TW_IDENTITY before{}, during{};
  ASSERT_EQ(feeder.call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &before), TWRC_SUCCESS);
  ASSERT_EQ(feeder.open(), TWRC_SUCCESS);
  ASSERT_EQ(feeder.enable(), TWRC_SUCCESS);
  ASSERT_EQ(feeder.call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &during), TWRC_SUCCESS);
  // Compares raw bytes, unused tails included; both structs start zeroed, so untouched bytes
  // agree.
  EXPECT_EQ(std::memcmp(&before, &during, sizeof before), 0);
}

TEST(PluginIdentity, OnlyTheEntryIsExported) {
  LoadedFeeder feeder;
  // RTLD_NOLOAD gives a handle only if this very file is already loaded, so the feeder must exist
  // first. The dlclose below drops just this extra reference.
  void* handle = ::dlopen((feeder.bundle() + "/Versions/A/ZelvoraVirtualFeeder").c_str(),
                          RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr);
  EXPECT_NE(::dlsym(handle, "DS_Entry"), nullptr);
  // These mangled names follow the functions' signatures and have to change with them, since a
  // name that does not exist gives null as well.
  for (const char* hidden : {"_ZN2fb7consoleESt17basic_string_viewIcSt11char_traitsIcEE",
                             "_ZN2fb13virtualfeeder8a4LengthEd"})
    EXPECT_EQ(::dlsym(handle, hidden), nullptr) << hidden;
  ::dlclose(handle);
}
