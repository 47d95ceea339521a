/*
 * Prints a caught exception as one console line; the exception_ptr overload finds the type name
 * and reason and hands them to the string overload.
 */
#include "output/ExceptionReport.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/foundation/Console.h"

void reportException(std::string_view name, std::string_view reason) {
  fb::consolef("Exception : %.*s, %.*s", static_cast<int>(name.size()), name.data(),
               static_cast<int>(reason.size()), reason.data());
}

void reportException(std::exception_ptr exception) {
  try {
    // Rethrowing is the way to get at a stored exception's type. A null pointer throws nothing and
    // prints nothing.
    if (exception) std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    const char* mangled = typeid(e).name();
    int status = 0;
    // The demangler's buffer comes from malloc, hence free; if demangling fails, the raw type name
    // is printed.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    reportException(status == 0 && demangled ? demangled.get() : mangled, e.what());
  } catch (...) {
    reportException("unknown", "an exception of unknown type");
  }
}
