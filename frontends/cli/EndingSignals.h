#pragma once
// The signals that end a session from outside — SIGTERM (logout, shutdown, kill), SIGHUP (the
// terminal went away) and SIGINT (Ctrl+C) — turned into the program's own Quit, so that the
// settings are saved and the data source gets its language back exactly as File > Quit does.
//
// The handler only records the signal and writes one byte to a pipe; the front end notices it
// on its main thread (the desktop watches wakeFd(), the headless runner polls received()) and
// runs Quit there. A second signal of the three ends the process at once with the signal's
// default action, so an ending that hangs can still be stopped.

namespace fb {

// Installs the handlers (once; later calls do nothing). False when the pipe cannot be made.
bool installEndingSignals();

// The signal received, or 0.
int endingSignalReceived();

// The read end of the pipe: readable once a signal has arrived; -1 before installation.
int endingSignalWakeFd();

}  // namespace fb
