#include "settings/DSLanguageFile.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "log/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserSettingsFile.h"

namespace dslanguage {

using fb::plist::Dictionary;
using fb::plist::Value;

namespace {

inline constexpr const char* kDefault = "Default";
inline constexpr const char* kLanguage = "Language";

// The value as the log shows it.
std::string describe(const Value* value) {
  if (!value) return "(null)";
  if (const std::string* s = value->string()) return *s;
  if (auto i = value->integer()) return std::to_string(*i);
  return "(value)";
}

}  // namespace

std::string settingsFilePath(const std::string& dsPath) {
  return dsPath + "/Versions/A/zvscan.plist";
}

Outcome readWriteDSLanguageSetting(const std::string& shippedPath, std::int32_t direction,
                                   std::int32_t orgLanguage, LanguageFields& fields) {
  // The copy the data source itself reads: the same rule as the source's own settings code.
  const fb::usersettings::SettingsLocation where =
      fb::usersettings::dataSourceLocation(shippedPath);
  const std::string filePath = fb::usersettings::pathForReading(where);
  std::error_code ec;
  if (!std::filesystem::exists(filePath, ec)) {
    Dictionary defaults{{kLanguage, Value(fields.profileLanguage)}};
    fb::plist::writeDictionaryFile(fb::usersettings::pathForWriting(where),
                                   Dictionary{{kDefault, Value(std::move(defaults))}});
    if (orgLanguage == 1) fields.dsOldLanguage = 0;
    return Outcome::Created;
  }

  auto root = fb::plist::readDictionaryFile(filePath);
  const Dictionary* defaults = root ? fb::plist::dictionaryFor(*root, kDefault) : nullptr;
  if (!defaults) return Outcome::NoDefault;

  if (direction == kRead) {
    const Value* stored = fb::plist::find(*defaults, kLanguage);
    fblog::textValue("DS Language set", describe(stored));
    // A value with no integer reading (an array, a dictionary) counts as absent.
    std::optional<std::int64_t> language = stored ? stored->integer() : std::nullopt;
    if (!language) return Outcome::ValueAbsent;
    auto value = static_cast<std::int32_t>(*language);
    if (orgLanguage == 1) {
      fields.dsOldLanguage = value;
      char text[16];
      std::snprintf(text, sizeof text, "%d", value);
      fblog::textValue("orgLanaguage", text);
      return Outcome::Remembered;
    }
    fields.currentLanguage = value;
    fields.profileLanguage = value;
    fblog::intValue("profileLanguage", value);
    return Outcome::Adopted;
  }

  // Reload for the write so that the whole file, as it is now, is carried over; a user's copy
  // made for this write holds the shipped file's keys.
  const std::string target = fb::usersettings::pathForWriting(where);
  Dictionary updated = fb::plist::readDictionaryFile(target).value_or(Dictionary{});
  Dictionary newDefaults = *defaults;
  newDefaults[kLanguage] = Value(orgLanguage == 1 ? fields.dsOldLanguage : fields.profileLanguage);
  updated[kDefault] = Value(std::move(newDefaults));
  fb::plist::writeDictionaryFile(target, updated);
  return Outcome::Written;
}

}  // namespace dslanguage
