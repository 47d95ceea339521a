#pragma once
// SANE's sane_start held in this process, as a feeder waiting for paper holds it: while held,
// every sane_start (the bridge plugin's, which this test program's own definition stands in for)
// waits until released or until sane_cancel comes, which makes it answer
// SANE_STATUS_CANCELLED as a device does; released, it is the library's own. The test program
// exports both names (CMakeLists.txt), so that the plugin's calls come here first.

#include <chrono>

namespace desktoptest {

// `passing` starts go through first: a batch's first sheet, say, before its next one is held.
void holdSaneStart(int passing = 0);
void releaseSaneStart();
// Whether a sane_start is waiting now; waits for one at most `bound`.
bool saneStartWaiting(std::chrono::milliseconds bound = std::chrono::milliseconds(0));

}  // namespace desktoptest
