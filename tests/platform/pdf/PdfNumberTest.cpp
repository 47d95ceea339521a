/*
 * Checks that pdfNumber writes doubles as plain decimals without an exponent, rounds the tabled
 * values to four decimals, turns NaN and infinity into 0, and ignores the process locale.
 */
#include "platform/pdf/PdfNumber.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>

namespace {

TEST(PdfNumber, PlainDecimalTable) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {612, "612"},
      {595.2, "595.2"},
      {841.92, "841.92"},
      {-0.5, "-0.5"},
      {0.00001, "0"},
      {-0.00001, "0"},
      {1.0 / 3.0, "0.3333"},
      {1e6, "1000000"},
      {1e-300, "0"},
      {2.5e6, "2500000"},
      {0.12345, "0.1235"},
      {10.10, "10.1"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
      {std::numeric_limits<double>::infinity(), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(fb::pdf::pdfNumber(c.value), c.text) << c.value;
}

TEST(PdfNumber, IgnoresACommaDecimalLocale) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // A later setlocale call may overwrite the returned string, so the name is copied before the
  // locale changes.
  std::string saved = previous ? previous : "C";
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
  std::locale oldGlobal = std::locale::global(std::locale("de_DE.UTF-8"));
  std::string text = fb::pdf::pdfNumber(595.2);
  std::locale::global(oldGlobal);
  // Restored last, because setting a named C++ global locale also sets the C locale.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(text, "595.2");
}

}  // namespace
