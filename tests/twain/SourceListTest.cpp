/*
 * Checks three lookups with tables of cases: whether an edition accepts a source, which row a
 * remembered product name leads to, and what a callback message asks for. The first two work on
 * identities that entry builds and passes through makeTwainInfo, the form a source list holds. The
 * tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "product/EditionTable.h"
#include "twain/SourceSelection.h"
#include "twain/TwainInit.h"

namespace {

// Fills the three text fields the lookups may read and leaves the rest of the identity zero. Each
// text must fit its field after the length byte.
TWAIN_INFO entry(const char* maker, const char* family, const char* product) {
  TW_IDENTITY id{};
  auto pascal = [](char* field, const char* text) {
    std::size_t n = std::strlen(text);
    // TWAIN strings start with their length: "FS 300" is stored as 6 followed by the six
    // characters, so a search has to begin at the second byte.
    field[0] = static_cast<char>(n);
    std::memcpy(field + 1, text, n);
  };
  pascal(id.Manufacturer, maker);
  pascal(id.ProductFamily, family);
  pascal(id.ProductName, product);
  return makeTwainInfo(id);
}

struct FilterCase {
  int edition;
  const char* maker;
  const char* family;
  bool listed;
};

// The match is case-sensitive and may cover part of the field: in edition 1 "Zelvora Japan" is
// listed, while "zelvora" is not. The product is "P" throughout, so it decides nothing.
TEST(SourceFilter, SearchesTheEditionsFieldWithoutTheLengthByte) {
  const FilterCase cases[] = {
      {2, "Nuvreth", "Other", true},
      {4, "Nuvreth", "Other", false},
      {1, "Zelvora Japan", "Other", true},
      {1, "zelvora", "Zelvora", false},        // the family is not searched outside edition 0
      {0, "Tovanex", "LeafKeeper Pro", true},  // edition 0 searches the family
      {0, "Zelvora", "Other", false},          // ... and not the manufacturer
      {0, "Zelvora", "Zelvora", true},
      {8, "Zelvora", "Other", true},
      {8, "Qimo", "Other", false},
  };
  for (const FilterCase& c : cases) {
    EXPECT_EQ(isAcceptedSource(editionInfo(c.edition), entry(c.maker, c.family, "P")), c.listed)
        << c.edition << " " << c.maker << " " << c.family;
  }
}

TEST(SourceList, RowOfARememberedNameAndThePreselection) {
  std::vector<TWAIN_INFO> list = {entry("Zelvora", "F", "FS 300"), entry("Zelvora", "F", "FS 500"),
                                  entry("Zelvora", "F", "FS 500")};
  struct Case {
    const char* name;
    int row;
    int preselected;
  };
  const Case cases[] = {
      {"FS 300", 0, 0},
      {"FS 500", 1, 1},  // the first of two equal names
      {"fs 500", 3, 0},  // no match: the lookup gives the length, the chooser row 0
      {"", 3, 0},        // empty remembered name: row 0
  };
  for (const Case& c : cases) {
    // A miss returns 3, the list's length and not a valid index. A caller must compare it with the
    // size before using it; preselectedRow turns the same miss into row 0.
    EXPECT_EQ(rowForScannerName(list, c.name), c.row) << c.name;
    EXPECT_EQ(preselectedRow(list, c.name), c.preselected) << c.name;
  }
  // With no rows the length is 0, so here 0 means "not found" and not the first row.
  EXPECT_EQ(rowForScannerName({}, "FS 300"), 0);
}

// Both close messages lead to the same request; a device event and the null message lead to
// nothing.
TEST(TwainCallback, MessagesAndWhatTheyLeadTo) {
  struct Case {
    TW_UINT16 msg;
    CallbackAction action;
  };
  const Case cases[] = {
      {MSG_XFERREADY, CallbackAction::XferReady},
      {MSG_CLOSEDSREQ, CallbackAction::CloseRequest},
      {MSG_CLOSEDSOK, CallbackAction::CloseRequest},
      {MSG_DEVICEEVENT, CallbackAction::None},
      {MSG_NULL, CallbackAction::None},
  };
  for (const Case& c : cases) EXPECT_EQ(callbackActionFor(c.msg), c.action) << c.msg;
}

}  // namespace
