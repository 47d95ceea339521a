#pragma once
// What a SANE status means to the program: the TWAIN return and condition codes the bridge
// answers with, and the key of the message the user gets. Pure.

#include <sane/sane.h>

#include <string>

#include "platform/twain/TwainTypes.h"
#include "sources/common/TwainTriplets.h"

namespace fb::sanebridge {

// Codes of later SANE versions that some backends already send (the library's header keeps
// them out of its enumeration).
inline constexpr int kSaneStatusWarmingUp = 12;
inline constexpr int kSaneStatusHardwareLocked = 13;
// A status no backend answers: the bridge's thread got no answer from the device in time
// (DeviceThread.h). It means what a stalled read means. Within what the enumeration can hold
// (its values need four bits), above every code SANE has defined.
inline constexpr SANE_Status kStatusNoAnswer = static_cast<SANE_Status>(14);

// Where the status arose; the same code can mean different things at each step.
enum class DeviceStep {
  Open,   // finding or opening the device
  Start,  // starting a page (sane_start)
  Read,   // in the middle of a page (sane_read)
};

struct DeviceProblem {
  TW_UINT16 rc = TWRC_FAILURE;
  TW_UINT16 cc = TWCC_OPERATIONERROR;
  const char* textKey = "SBDeviceError";  // its "%@" takes the device's own status text
  SANE_Status status = SANE_STATUS_GOOD;  // as the device reported it
  bool timedOut = false;                  // no status at all: the device stopped answering
  bool endedEarly = false;                // end of data before the page was whole
};

DeviceProblem problemFor(SANE_Status status, DeviceStep step);
// A page whose data ended before the lines it announced: the device went away.
DeviceProblem pageEndedEarly();
// A device that sent nothing for longer than the read timeout.
DeviceProblem deviceStalled();
// A page in a layout the bridge cannot turn into a TWAIN page.
DeviceProblem unusablePage();
// No memory for a page that must be held whole.
DeviceProblem pageTooLarge();

// What an open or the start of a batch answers for a problem: neither has a "cancelled"
// answer, so a page cancelled at the device fails them.
fb::sourcekit::TwainResult failureOf(const DeviceProblem& problem);

}  // namespace fb::sanebridge
