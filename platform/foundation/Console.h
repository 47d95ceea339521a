#pragma once
// The system console (the stand-in for the platform's NSLog): one line per call on standard
// error. Tests may capture the lines with a sink.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fb {

void console(std::string_view line);
// printf-style convenience; the result is passed to console().
void consolef(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the destination of console lines (nullptr restores standard error). Returns the
// previous sink.
using ConsoleSink = std::function<void(std::string_view)>;
ConsoleSink setConsoleSink(ConsoleSink sink);

// Captures console lines for the lifetime of the object (tests).
class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;
  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(std::string_view fragment) const;

 private:
  std::vector<std::string> lines_;
  ConsoleSink previous_;
};

}  // namespace fb
