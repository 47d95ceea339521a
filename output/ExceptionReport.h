#pragma once
// The console line of a writer that caught an exception: "Exception : <name>, <reason>".

#include <exception>
#include <stdexcept>
#include <string_view>

// A codec that failed without raising: the writers treat it as the platform raising this.
struct ImageEncodingError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void reportException(std::string_view name, std::string_view reason);
// The name is the exception's type (e.g. "std::bad_alloc"), the reason its what(); an
// exception of unknown type is named "unknown".
void reportException(std::exception_ptr exception);
