/*
 * Checks how POSIX locale names become language tags and which environment variable supplies the
 * name. The second test passes a fixed map as the environment, so the host's own language settings
 * have no influence. A name that cannot be used ends at "en".
 */
#include <gtest/gtest.h>

#include "platform/foundation/PreferredLanguages.h"

namespace {

// The codeset after "." and the modifier after "@" are dropped, and letter case is normalised, so
// "DE_de" gives "de-DE". For "zh" the region picks the script: TW, HK and MO give Hant, CN and SG
// give Hans, and a bare "zh" stays without one. A third part such as VALENCIA is left out.
TEST(PreferredLanguages, LocaleNamesAsTags) {
  struct {
    const char* locale;
    const char* tag;
  } cases[] = {
      {"pt_BR.UTF-8", "pt-BR"},
      {"pt_PT", "pt-PT"},
      {"de_DE@euro", "de-DE"},
      {"zh_TW", "zh-Hant-TW"},
      {"zh_HK.UTF-8", "zh-Hant-HK"},
      {"zh_MO", "zh-Hant-MO"},
      {"zh_CN.GB18030", "zh-Hans-CN"},
      {"zh_SG", "zh-Hans-SG"},
      {"zh", "zh"},
      {"zh_Hant_TW", "zh-Hant-TW"},
      {"zh-Hans", "zh-Hans"},
      {"C", "en"},
      {"POSIX", "en"},
      {"C.UTF-8", "en"},
      {"", "en"},
      {"en_US.UTF-8", "en-US"},
      {"fr_CA", "fr-CA"},
      {"nb_NO", "nb-NO"},
      {"sr_RS.UTF-8@latin", "sr-RS"},
      {"es_419", "es-419"},
      {"DE_de", "de-DE"},
      {"ja", "ja"},
      {"ast_ES", "ast-ES"},
      {"1x_YY", "en"},
      {"e", "en"},
      {"ca_ES_VALENCIA", "ca-ES"},
  };
  for (const auto& c : cases) EXPECT_EQ(fb::languageTagFromLocale(c.locale), c.tag) << c.locale;
}

// LANGUAGE is asked first, then LC_ALL, LC_MESSAGES and LANG. LANGUAGE is a colon-separated list
// whose first non-empty entry counts: "pt_BR:pt:en" gives "pt-BR" even when LC_ALL is "it_IT".
TEST(PreferredLanguages, EnvironmentOrder) {
  struct {
    std::map<std::string, std::string> env;
    const char* tag;
  } cases[] = {
      {{}, "en"},
      {{{"LANG", "de_DE.UTF-8"}}, "de-DE"},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR"}}, "fr-FR"},
      {{{"LANG", "de_DE"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "it_IT"}}, "it-IT"},
      {{{"LANG", "de_DE"}, {"LC_ALL", "it_IT"}, {"LANGUAGE", "pt_BR:pt:en"}}, "pt-BR"},
      {{{"LANGUAGE", ":zh_TW:en"}}, "zh-Hant-TW"},  // empty entries are skipped
      {{{"LANGUAGE", ""}, {"LANG", "ko_KR.UTF-8"}}, "ko-KR"},
      {{{"LANGUAGE", "::"}, {"LANG", "ko_KR"}}, "ko-KR"},
      {{{"LC_ALL", ""}, {"LANG", "ja_JP.UTF-8"}}, "ja-JP"},  // set but empty counts as unset
      {{{"LANG", "C"}}, "en"},
      {{{"LANG", "POSIX"}}, "en"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fb::preferredLanguageTag(fb::fixedEnvironment(c.env)), c.tag);
}

}  // namespace
