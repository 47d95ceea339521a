#include "output/MakeModel.h"

#include <gtest/gtest.h>

namespace {

TEST(MakeModel, SplitTable) {
  const struct {
    const char* name;
    const char* make;
    const char* model;
  } cases[] = {
      {"Alpha Beta 300", "Alpha ", "Beta 300"},
      {"X200", "X200 ", "X200"},
      {"A B A C", "A ", "B C"},
      {"LeafKeeper 7200 LeafKeeper Duplex", "LeafKeeper ", "7200 Duplex"},
      // Occurrences are removed in one left-to-right pass, not again in what remains.
      {"X XX  Y", "X ", "X Y"},
      {"Ab AAb Ab x", "Ab ", "Ax"},
      {"Alpha BetaAlpha Gamma", "Alpha ", "BetaGamma"},
      // A trailing make with no blank after it is not an occurrence of "make plus blank".
      {"Zeta Zeta", "Zeta ", "Zeta"},
      {" Leading", " ", "Leading"},
      {"Two  Blanks", "Two ", " Blanks"},
      {"", " ", ""},
      {"Ümlaut Scanner", "Ümlaut ", "Scanner"},
  };
  for (const auto& c : cases) {
    auto split = splitMakeModel(c.name);
    EXPECT_EQ(split.make, c.make) << '"' << c.name << '"';
    EXPECT_EQ(split.model, c.model) << '"' << c.name << '"';
  }
}

}  // namespace
