// The source calls that may wait for the device, made through the front end's runner
// (twain/SourceCalls.h), and the source's notices that fall due meanwhile.
#include <utility>

#include "app/AppDelegate.h"
#include "twain/SourceCalls.h"

void AppDelegate::setSourceCalls(std::unique_ptr<SourceCalls> calls) {
  sourceCalls_ = std::move(calls);
}

bool AppDelegate::sourceCallUnderWay() const {
  return sourceCalls_ && sourceCalls_->underWay();
}

void AppDelegate::afterSourceCall(std::function<void()> notice) {
  noticesAfterCall_.push_back(std::move(notice));
}

void AppDelegate::callSource(std::function<void()> call, std::function<void()> then) {
  sourceCalls_->run(std::move(call), [this, then = std::move(then)] {
    then();
    // After the steps the continuation posted, as the notice's own delay would have put it.
    std::vector<std::function<void()>> held = std::move(noticesAfterCall_);
    noticesAfterCall_.clear();
    for (auto& notice : held) runLoop().post(std::move(notice));
  });
}
