#include "frontends/cli/EndingSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace fb {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

volatile std::sig_atomic_t gReceived = 0;
int gPipe[2] = {-1, -1};

void onEndingSignal(int signo) {
  if (gReceived) {
    // Already ending: this one ends the process as if no handler were installed.
    std::signal(signo, SIG_DFL);
    std::raise(signo);
    return;
  }
  gReceived = signo;
  const char byte = 1;
  // Async-signal-safe; a full pipe already wakes the reader.
  [[maybe_unused]] ssize_t n = ::write(gPipe[1], &byte, 1);
}

}  // namespace

bool installEndingSignals() {
  if (gPipe[0] >= 0) return true;
  if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    gPipe[0] = gPipe[1] = -1;
    return false;
  }
  struct sigaction action {};
  action.sa_handler = onEndingSignal;
  sigemptyset(&action.sa_mask);
  for (int s : kSignals) sigaddset(&action.sa_mask, s);
  action.sa_flags = SA_RESTART;
  for (int s : kSignals) sigaction(s, &action, nullptr);
  // A mask inherited from the starting process must not hold them back; one already pending
  // is delivered now.
  sigset_t ending;
  sigemptyset(&ending);
  for (int s : kSignals) sigaddset(&ending, s);
  sigprocmask(SIG_UNBLOCK, &ending, nullptr);
  return true;
}

int endingSignalReceived() {
  return gReceived;
}

int endingSignalWakeFd() {
  return gPipe[0];
}

}  // namespace fb
