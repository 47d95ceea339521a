/*
 * Translates errno values into the coarser codes that callers branch on, keeping the original
 * number and its text for messages.
 */
#include "platform/foundation/Status.h"

#include <cerrno>
#include <cstring>

namespace fb {

StatusCode statusCodeForErrno(int error) {
  switch (error) {
    case 0:
      return StatusCode::Ok;
    case ENOENT:
      return StatusCode::NotFound;
    case EEXIST:
      return StatusCode::Exists;
    case ENOSPC:
    case EDQUOT:
      return StatusCode::DiskFull;
    case ENOMEM:
      return StatusCode::NoMemory;
    default:
      return StatusCode::Failed;
  }
}

Status Status::fromErrno(int error, const std::string& what) {
  // Success carries no message, so what is dropped here.
  if (error == 0) return Status();
  return Status(statusCodeForErrno(error), what + ": " + std::strerror(error), error);
}

}  // namespace fb
