/*
 * Passes stored exceptions of several types to reportException and checks that each gives exactly
 * one console line with a type name and a reason.
 */
#include "output/ExceptionReport.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "platform/foundation/Console.h"

namespace {

// An exception that is not a std::exception, such as the thrown 42, has no text of its own, so
// fixed words take the place of both name and reason.
TEST(ExceptionReport, NameAndReasonTable) {
  const struct {
    std::exception_ptr exception;
    const char* line;
  } cases[] = {
      {std::make_exception_ptr(std::runtime_error("disk gone")),
       "Exception : std::runtime_error, disk gone"},
      {std::make_exception_ptr(std::bad_alloc()), "Exception : std::bad_alloc, std::bad_alloc"},
      {std::make_exception_ptr(ImageEncodingError("TIFF: page 1")),
       "Exception : ImageEncodingError, TIFF: page 1"},
      {std::make_exception_ptr(42), "Exception : unknown, an exception of unknown type"},
  };
  for (const auto& c : cases) {
    fb::ConsoleCapture console;
    reportException(c.exception);
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_EQ(console.lines()[0], c.line);
  }
}

}  // namespace
