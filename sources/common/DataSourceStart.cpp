// A batch's start in the background: its ticket, taken on at the next call on the caller's
// thread, or withdrawn.

#include "sources/common/DataSource.h"

namespace fb::sourcekit {

bool BatchTicket::ready() {
  return end(Outcome::Ready, {TWRC_SUCCESS, TWCC_SUCCESS});
}

bool BatchTicket::failed(TwainResult why) {
  return end(Outcome::Failed, why);
}

bool BatchTicket::end(Outcome outcome, TwainResult why) {
  // Under the lock, so that a withdrawal waits for a notice being sent and none follows it.
  std::lock_guard lock(mutex_);
  if (!source_ || outcome_ != Outcome::Pending) return false;
  outcome_ = outcome;
  why_ = why;
  source_->notify(outcome == Outcome::Ready ? MSG_XFERREADY : MSG_CLOSEDSREQ);
  return true;
}

std::shared_ptr<BatchTicket> DataSource::startInBackground() {
  withdrawBackgroundStart();
  ticket_ = std::make_shared<BatchTicket>(*this);
  return ticket_;
}

void DataSource::batchStarted() {
  // The ticket sends its own notice; the state moves when it is taken on.
  if (ticket_) {
    state_ = 5;
    return;
  }
  state_ = 6;
  notify(MSG_XFERREADY);
}

int DataSource::state() const {
  if (ticket_) {
    std::lock_guard lock(ticket_->mutex_);
    if (ticket_->outcome_ == BatchTicket::Outcome::Ready) return 6;
  }
  return state_;
}

void DataSource::settleStart() {
  if (!ticket_) return;
  BatchTicket::Outcome outcome;
  TwainResult why{};
  {
    std::lock_guard lock(ticket_->mutex_);
    outcome = ticket_->outcome_;
    if (outcome == BatchTicket::Outcome::Pending) return;
    why = ticket_->why_;
    ticket_->source_ = nullptr;
  }
  ticket_.reset();
  const bool ready = outcome == BatchTicket::Outcome::Ready;
  if (ready) {
    state_ = 6;
  } else {
    // What the status query says right after the close request.
    condition_ = why.cc;
  }
  backgroundStartEnded(ready);
}

bool DataSource::withdrawStart() {
  if (!ticket_) return false;
  bool underWay = false;
  {
    std::lock_guard lock(ticket_->mutex_);
    if (ticket_->outcome_ == BatchTicket::Outcome::Pending) {
      ticket_->source_ = nullptr;
      underWay = true;
    }
  }
  if (underWay) {
    ticket_.reset();
    backgroundStartWithdrawn();
    return false;
  }
  // It ended since this call's checks: taken on like at any call.
  settleStart();
  return state_ == 6;
}

void DataSource::withdrawBackgroundStart() {
  if (!ticket_) return;
  bool underWay = false;
  {
    std::lock_guard lock(ticket_->mutex_);
    underWay = ticket_->outcome_ == BatchTicket::Outcome::Pending;
    ticket_->source_ = nullptr;
  }
  ticket_.reset();
  if (underWay) backgroundStartWithdrawn();
}

}  // namespace fb::sourcekit
