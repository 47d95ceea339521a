#pragma once
// The profile settings file: one property list inside the application bundle holding the
// scanner model used last, the interface language of the last run and, per login user and
// scanner model (the entry key "user/model"), the save folder, output format, language,
// show-in-folder switch and searchable-PDF switch. It is read at start-up and written once, at
// termination; a write first loads the file and replaces only its own keys, so unknown keys and
// other entries survive.
//
// The operations work on ProfileState, the application object's settings (its `profile`), so
// that they can be tested without it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "l10n/LanguageCatalogue.h"
#include "platform/foundation/PropertyList.h"

namespace profile {

inline constexpr const char* kScannerName = "ScannerName";
inline constexpr const char* kLanguage = "Language";
inline constexpr const char* kSavePath = "SavePath";
inline constexpr const char* kFileFormat = "FileFormat";
inline constexpr const char* kShowInFinder = "ShowInFinder";
// Newer than the others: a version that does not know it carries it over unchanged.
inline constexpr const char* kSearchablePDF = "SearchablePDF";

// Highest output-format code (0 BMP ... 7 PNG).
inline constexpr std::int32_t kLastFileFormat = 7;

struct ProfileFile {
  // Forbidden: the file is there but this user may not read it (or reading it failed): it may
  // hold other users' settings, so it is never replaced.
  enum class State { Missing, Unreadable, Forbidden, Loaded };
  State state = State::Missing;
  fb::plist::Dictionary root;  // empty unless Loaded

  bool exists() const { return state != State::Missing; }
};

// Loads the file. Anything at the path that is not a property list with a dictionary root is
// Unreadable; a file that cannot be read at all is Forbidden. Both write one console line (once
// per file and process) and are then treated like an empty dictionary: defaults for the session.
ProfileFile loadProfileFile(const std::string& path);

// The entry key of a login user with a scanner model: "alice" and "FS 300" give "alice/FS 300".
std::string entryKey(const std::string& user, const std::string& model);

struct ProfileState {
  std::string scannerName;
  // The save-folder text; "" when no "SavePath" was found (start-up then supplies the default).
  std::string profileFolderName;
  std::int32_t profileFileformatSelect = 0;
  std::int32_t profileLanguage = 0;
  std::int32_t supportLanguageProfileLanguage = 0;
  std::int32_t profileShowInFinder = 0;
  std::int32_t profileSearchablePDF = 0;  // 0 or 1
  std::optional<fb::plist::Dictionary> dictCurrentFolder;
  bool SelectFolderAutoDetectFlag = false;
};

// What the edition contributes to the settings.
struct EditionDefaults {
  l10n::SupportedList supportedLanguage;  // none: every language offered
  std::int32_t defaultFileFormat = 0;     // format code on a first run
};

// Detection of the system language (the detection mode of the language catalogue).
using DetectLanguage = std::function<std::int32_t()>;

// "ScannerName", or "" when the file is missing, unreadable or lacks the key.
std::string readDefaultScannerName(const ProfileFile& file);

// The root "Language" (with its supported position), or detection on a first run.
void readUISettingForLastLanguage(const ProfileFile& file, ProfileState& state,
                                  const EditionDefaults& edition, const DetectLanguage& detect);

// The entry of `key`, or the first-run defaults when there is no file.
void readUISetting(const ProfileFile& file, const std::string& key, ProfileState& state,
                   const EditionDefaults& edition, const DetectLanguage& detect);

// A format code as stored in the file; codes outside 0-7 name no format and read as 0 (BMP).
std::int32_t fileFormatFromProfile(std::int64_t stored);

// The root to write: `existing` with "ScannerName", the root "Language" and the entry of `key`
// replaced; every other key, and every other key of the entry, kept. `state.profileFolderName`
// is written as it is (see savefolder::savePathForProfile for its stored form).
fb::plist::Dictionary profileForSave(fb::plist::Dictionary existing, const std::string& key,
                                     const ProfileState& state);

// The termination step: load, replace, write atomically. An unreadable file is copied beside
// itself (".unreadable") before it is replaced; a Forbidden one is left alone (false). The
// written file keeps the replaced file's permissions, but always lets its owner read and write
// it; a file that already is what the write would make of it is not written again. Returns
// whether the file now holds the settings.
bool saveProfile(const std::string& path, const std::string& key, const ProfileState& state);

}  // namespace profile
