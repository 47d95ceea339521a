/*
 * Sends each line to one process-wide sink, or to standard error when none is set. The mutex
 * guards the sink variable, not the calls made through it.
 */
#include "platform/foundation/Console.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace fb {

namespace {
std::mutex gSinkMutex;
ConsoleSink gSink;
}  // namespace

void console(std::string_view line) {
  ConsoleSink sink;
  {
    // The sink is copied and then called unlocked, so it may itself call console() or
    // setConsoleSink() without deadlock.
    std::lock_guard lock(gSinkMutex);
    sink = gSink;
  }
  if (sink) {
    sink(line);
    return;
  }
  std::string text(line);
  text.push_back('\n');
  std::fwrite(text.data(), 1, text.size(), stderr);
}

void consolef(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // The measuring pass uses up its argument list, so the second pass needs its own.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  console(text);
}

ConsoleSink setConsoleSink(ConsoleSink sink) {
  std::lock_guard lock(gSinkMutex);
  ConsoleSink previous = std::move(gSink);
  gSink = std::move(sink);
  return previous;
}

ConsoleCapture::ConsoleCapture() {
  previous_ = setConsoleSink([this](std::string_view line) { lines_.emplace_back(line); });
}

ConsoleCapture::~ConsoleCapture() {
  // Captures must end in reverse order of creation, or a dead one's sink is reinstated.
  setConsoleSink(std::move(previous_));
}

bool ConsoleCapture::contains(std::string_view fragment) const {
  for (const auto& l : lines_)
    if (l.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace fb
