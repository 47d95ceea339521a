#pragma once
// The data source's language file: "<bundle>/Versions/A/zvscan.plist", whose entry
// "Default" / "Language" is the driver's interface language as a catalogue index. The program
// keeps it equal to its own language while it runs and gives the driver its language back at
// the end. Only that one value is ever written; every other key of the file is kept.
//
// The four calls in use (direction, orgLanguage):
//   (1, 1) remember: the driver's language into dsOldLanguage
//   (1, 0) adopt:    the driver's language into currentLanguage and profileLanguage
//   (2, 0) write:    profileLanguage into the file
//   (2, 1) restore:  dsOldLanguage into the file
// The path is the shipped file; the calls work on the copy the data source really reads and
// writes (platform/foundation/UserSettingsFile.h: a user's copy when the bundle is not theirs).
// A missing file is created holding profileLanguage (whatever the call; the remembered language
// then counts as English). A file without a "Default" dictionary is neither read nor changed.

#include <cstdint>
#include <string>

namespace dslanguage {

inline constexpr std::int32_t kRead = 1;
inline constexpr std::int32_t kWrite = 2;

std::string settingsFilePath(const std::string& dsPath);  // dsPath + "/Versions/A/zvscan.plist"

// Copy of the application object's language fields that the calls read and change.
struct LanguageFields {
  std::int32_t dsOldLanguage = 0;
  std::int32_t profileLanguage = 0;
  std::int32_t currentLanguage = 0;
};

enum class Outcome {
  NoDefault,    // the file has no "Default" dictionary (or is unreadable): nothing done
  ValueAbsent,  // read direction, "Default" has no "Language": nothing changed
  Remembered,   // dsOldLanguage read
  Adopted,      // profileLanguage and currentLanguage read
  Written,      // the file was rewritten (the write may still have failed, silently)
  Created,      // the missing file was created with profileLanguage
};

// Logs "DS Language set", "orgLanaguage" and "profileLanguage" as the calls go.
Outcome readWriteDSLanguageSetting(const std::string& shippedPath, std::int32_t direction,
                                   std::int32_t orgLanguage, LanguageFields& fields);

}  // namespace dslanguage
