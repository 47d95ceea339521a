#pragma once
// Appending one record to the log file, which lives in a folder of a fixed name that any user
// may have made (in /tmp). The file is opened without following a symbolic link and used only
// when it is a regular file of the running user with a single link; a missing file is created
// exclusively with mode 0600. Anything else drops the record.

#include <string>
#include <string_view>

namespace fblog {

// True when every byte was appended. The file is closed again before the call returns.
bool appendToLogFile(const std::string& path, std::string_view bytes);

}  // namespace fblog
