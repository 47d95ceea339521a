#pragma once
// The debug log's entry/exit pair for one operation: the entry line when made, the exit line
// when the operation's scope ends, so that no early return can forget its exit line.

#include <exception>
#include <string_view>

#include "log/Log.h"

namespace fblog {

class Scope {
 public:
  explicit Scope(std::string_view operation)
      : operation_(operation), exceptions_(std::uncaught_exceptions()) {
    entry(operation_);
  }
  ~Scope() {
    // An operation left by an exception never reached its end, so it logs no exit.
    if (std::uncaught_exceptions() == exceptions_) exit(operation_);
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  std::string_view operation_;
  int exceptions_;
};

}  // namespace fblog
