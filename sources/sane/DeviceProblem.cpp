/*
 * Translates SANE statuses, and failures the bridge detects itself, into TWAIN return and
 * condition codes with the key of a message text. Problems that look alike to the user share a
 * key, and the endedEarly and timedOut flags keep them apart. failureOf then reduces a problem to
 * the plain TWAIN result.
 */
#include "sources/sane/DeviceProblem.h"

namespace fb::sanebridge {

namespace {
DeviceProblem make(TW_UINT16 rc, TW_UINT16 cc, const char* key, SANE_Status status) {
  DeviceProblem p;
  p.rc = rc;
  p.cc = cc;
  p.textKey = key;
  p.status = status;
  return p;
}
}  // namespace

DeviceProblem problemFor(SANE_Status status, DeviceStep step) {
  // Handled first so that a missing answer gets the timedOut flag, which no case below sets.
  if (status == kStatusNoAnswer) return deviceStalled();
  switch (status) {
    case SANE_STATUS_CANCELLED:
      // A cancel is no failure: its condition code is success and it has no message key.
      return make(TWRC_CANCEL, TWCC_SUCCESS, nullptr, status);
    case SANE_STATUS_JAMMED:
      return make(TWRC_FAILURE, TWCC_PAPERJAM, "SBJammed", status);
    case SANE_STATUS_COVER_OPEN:
      return make(TWRC_FAILURE, TWCC_INTERLOCK, "SBCoverOpen", status);
    case SANE_STATUS_NO_DOCS:
      return make(TWRC_FAILURE, TWCC_NOMEDIA, "SBFeederEmpty", status);
    case SANE_STATUS_DEVICE_BUSY:
      return make(TWRC_FAILURE, TWCC_CHECKDEVICEONLINE, "SBBusy", status);
    case SANE_STATUS_IO_ERROR:
      // Mid-page, an I/O error is a device that went away; elsewhere it may be anything.
      return make(TWRC_FAILURE, TWCC_CHECKDEVICEONLINE,
                  step == DeviceStep::Read ? "SBDeviceGone" : "SBDeviceError", status);
    case SANE_STATUS_EOF:
      return make(TWRC_FAILURE, TWCC_CHECKDEVICEONLINE, "SBDeviceGone", status);
    case SANE_STATUS_NO_MEM:
      return make(TWRC_FAILURE, TWCC_LOWMEMORY, "SBDeviceError", status);
    case SANE_STATUS_ACCESS_DENIED:
      return make(TWRC_FAILURE, TWCC_DENIED, "SBDeviceError", status);
    case SANE_STATUS_INVAL:
      // sane_open answers "invalid" for a device name it does not know.
      if (step == DeviceStep::Open) return make(TWRC_FAILURE, TWCC_NODS, "SBNoDevice", status);
      return make(TWRC_FAILURE, TWCC_OPERATIONERROR, "SBDeviceError", status);
    // A good status would also land here and become an operation error, so callers must pass
    // failures only.
    default:
      if (status == kSaneStatusWarmingUp || status == kSaneStatusHardwareLocked)
        return make(TWRC_FAILURE, TWCC_CHECKDEVICEONLINE, "SBDeviceError", status);
      return make(TWRC_FAILURE, TWCC_OPERATIONERROR, "SBDeviceError", status);
  }
}

// Gives the same codes as an EOF status in problemFor; only endedEarly tells the two apart.
DeviceProblem pageEndedEarly() {
  DeviceProblem p = make(TWRC_FAILURE, TWCC_CHECKDEVICEONLINE, "SBDeviceGone", SANE_STATUS_EOF);
  p.endedEarly = true;
  return p;
}

// No SANE call reported an error, so the status stays GOOD and timedOut alone marks the cause.
DeviceProblem deviceStalled() {
  DeviceProblem p = make(TWRC_FAILURE, TWCC_CHECKDEVICEONLINE, "SBDeviceGone", SANE_STATUS_GOOD);
  p.timedOut = true;
  return p;
}

DeviceProblem unusablePage() {
  return make(TWRC_FAILURE, TWCC_OPERATIONERROR, "SBDeviceError", SANE_STATUS_UNSUPPORTED);
}

DeviceProblem pageTooLarge() {
  return make(TWRC_FAILURE, TWCC_LOWMEMORY, "SBDeviceError", SANE_STATUS_NO_MEM);
}

fb::sourcekit::TwainResult failureOf(const DeviceProblem& problem) {
  // A cancel's own pair would carry TWCC_SUCCESS, so an operation that has to fail reports an
  // operation error instead.
  if (problem.rc == TWRC_CANCEL) return fb::sourcekit::failure(TWCC_OPERATIONERROR);
  return {problem.rc, problem.cc};
}

}  // namespace fb::sanebridge
