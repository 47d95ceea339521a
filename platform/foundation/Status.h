#pragma once
// The outcome of a file or system operation: a code the caller can branch on and a message for
// the console or the log. Writers turn it into the system's integer results at their own
// boundary (a full disk is -2, any other failure -1); below that boundary nothing else is used.

#include <optional>
#include <string>
#include <utility>

namespace fb {

enum class StatusCode {
  Ok,
  NotFound,        // nothing at the path, or a folder on the way is missing
  NotRegularFile,  // a folder, FIFO, device or socket where a file was expected
  TooLarge,        // larger than the caller's bound
  Exists,          // the name is taken (an exclusive create or a no-replace rename)
  DiskFull,        // no space left, or the quota is used up
  NoMemory,
  Failed,  // any other system error
};

class Status {
 public:
  Status() = default;  // success
  Status(StatusCode code, std::string message, int systemError = 0)
      : code_(code), systemError_(systemError), message_(std::move(message)) {}

  // The code for an errno value, with "what: reason" as the message.
  static Status fromErrno(int error, const std::string& what);

  bool ok() const { return code_ == StatusCode::Ok; }
  explicit operator bool() const { return ok(); }
  StatusCode code() const { return code_; }
  // The errno behind the failure, or 0.
  int systemError() const { return systemError_; }
  const std::string& message() const { return message_; }

 private:
  StatusCode code_ = StatusCode::Ok;
  int systemError_ = 0;
  std::string message_;
};

// StatusCode for an errno value: ENOENT, EEXIST, ENOSPC/EDQUOT, ENOMEM and the rest.
StatusCode statusCodeForErrno(int error);

// A value or the status that says why there is none.
template <class T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Status failure) : status_(std::move(failure)) {
    if (status_.ok()) status_ = Status(StatusCode::Failed, "no value");
  }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Status& status() const { return status_; }

  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T&& operator*() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  std::optional<T> value_;
  Status status_;
};

}  // namespace fb
