#pragma once
// The end of a batch's start that goes on in the background (DataSource::startInBackground()),
// said once by the source from any thread of its own. The notice goes to the manager at once
// (MSG_XFERREADY for a first page that is ready, MSG_CLOSEDSREQ for a start that failed); the
// source's state moves at its next call, on the caller's thread, so that no state changes
// under a call in progress (DataSource.h).
//
// A withdrawn ticket (MSG_DISABLEDS, the source's end) sends nothing, ever: the withdrawal waits
// for a notice being sent, and every later end is dropped.

#include <mutex>

#include "sources/common/TwainTriplets.h"

namespace fb::sourcekit {

class DataSource;

class BatchTicket {
 public:
  explicit BatchTicket(DataSource& source) : source_(&source) {}
  BatchTicket(const BatchTicket&) = delete;
  BatchTicket& operator=(const BatchTicket&) = delete;

  // The first page is ready. False when the ticket was withdrawn or had ended: nothing sent.
  bool ready();
  // The start failed; `why` is the condition code the next status query reports.
  bool failed(TwainResult why);

 private:
  friend class DataSource;
  enum class Outcome { Pending, Ready, Failed };
  bool end(Outcome outcome, TwainResult why);

  std::mutex mutex_;
  DataSource* source_;  // null once withdrawn or taken on
  Outcome outcome_ = Outcome::Pending;
  TwainResult why_{TWRC_SUCCESS, TWCC_SUCCESS};
};

}  // namespace fb::sourcekit
