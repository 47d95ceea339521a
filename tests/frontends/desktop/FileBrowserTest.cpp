// Showing the save folder: the path travels only as one file URI, whatever its name holds.

#include <gtest/gtest.h>

#include <QDir>

#include "frontends/desktop/DesktopEntry.h"
#include "frontends/desktop/FileBrowser.h"
#include "frontends/desktop/QtLanguage.h"

TEST(FileBrowser, APathTravelsAsOneEncodedUri) {
  struct Case {
    const char* path;
    bool folder;
    const char* method;
    const char* uri;
    const char* xdgOpen;
  } cases[] = {
      {"/home/u/My Scans", true, "ShowFolders", "file:///home/u/My%20Scans",
       "file:///home/u/My%20Scans"},
      {"/home/u/Scans/Page_00001.pdf", false, "ShowItems", "file:///home/u/Scans/Page_00001.pdf",
       "file:///home/u/Scans"},
      {"/tmp/$(rm -rf ~);x", true, "ShowFolders", "file:///tmp/$(rm%20-rf%20~);x",
       "file:///tmp/$(rm%20-rf%20~);x"},
      {"/srv/a'b\"c`d", true, "ShowFolders", "file:///srv/a'b%22c%60d", "file:///srv/a'b%22c%60d"},
      {"/srv/line\nbreak", true, "ShowFolders", "file:///srv/line%0Abreak",
       "file:///srv/line%0Abreak"},
      {"/srv/x/../Scans/./", true, "ShowFolders", "file:///srv/Scans", "file:///srv/Scans"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    fbdesk::RevealRequest r = fbdesk::revealRequestFor(c.path, c.folder);
    EXPECT_EQ(r.method.toStdString(), c.method);
    // ASSERT rather than EXPECT, because the next line indexes element 0.
    ASSERT_EQ(r.uris.size(), 1);
    EXPECT_EQ(r.uris[0].toStdString(), c.uri);
    QStringList args = fbdesk::xdgOpenArguments(c.path, c.folder);
    ASSERT_EQ(args.size(), 1) << "one argument, never split";
    EXPECT_EQ(args[0].toStdString(), c.xdgOpen);
  }
}

TEST(FileBrowser, ARelativeNameThatLooksLikeAnOptionBecomesAnAbsoluteUri) {
  QStringList args = fbdesk::xdgOpenArguments("--help", true);
  ASSERT_EQ(args.size(), 1);
  EXPECT_TRUE(args[0].startsWith("file:///")) << args[0].toStdString();
  EXPECT_TRUE(args[0].endsWith("/--help"));
  EXPECT_TRUE(args[0].contains(QDir::currentPath().mid(1)));
}

// Only the last path component counts, with or without a trailing slash, and it must end in
// .lproj. Chinese scripts map to regions (Hant to zh_TW, Hans to zh_CN), pt-BR and fr-CA keep
// theirs, and da-DK drops to da. English, a missing suffix, an empty stem and a malformed name all
// give an empty string.
TEST(QtLanguage, QtsTranslationForEveryKindOfFolderName) {
  struct Case {
    const char* folder;
    const char* expected;
  } cases[] = {{"de.lproj", "de"},
               {"/usr/lib/feederbench/FeederBench.app/Contents/Resources/pt-BR.lproj", "pt_BR"},
               {"zh-Hant.lproj", "zh_TW"},
               {"zh-Hans.lproj/", "zh_CN"},
               {"da-DK.lproj", "da"},
               {"nb.lproj", "nb"},
               {"fr-CA.lproj", "fr_CA"},
               {"en.lproj", ""},
               {"", ""},
               {"de", ""},
               {".lproj", ""},
               {"../x y.lproj", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(fbdesk::qtTranslationName(c.folder), c.expected);
  }
}

// A leading space is written as \s, a backslash is doubled, and newline, tab and carriage return
// become two-character escapes, so a value stays on one line. Cyrillic text passes through as
// UTF-8.
TEST(DesktopEntry, ValuesAreEscapedAndEveryLanguageHasItsComment) {
  struct Case {
    const char* value;
    const char* escaped;
  } cases[] = {{"Tessaline Scan Utility", "Tessaline Scan Utility"},
               {" leading", "\\sleading"},
               {"a\\b", "a\\\\b"},
               {"two\nlines\tand\rmore", "two\\nlines\\tand\\rmore"},
               {"Сканировать все страницы", "Сканировать все страницы"}};
  for (const auto& c : cases) EXPECT_EQ(fbdesk::escapeDesktopValue(c.value), c.escaped);

  fbdesk::DesktopEntry entry;
  entry.name = "Tessaline Scan Utility";
  entry.comment = "Scan every page in the feeder";
  entry.localizedComments = {{"de", "Alle Seiten scannen"}, {"zh_TW", "掃描"}};
  // The whole text is compared, so key order and the final newline are part of the expectation.
  // Translated comments come straight after the plain one, with their language in brackets.
  EXPECT_EQ(fbdesk::formatDesktopEntry(entry),
            "[Desktop Entry]\nType=Application\nVersion=1.4\nName=Tessaline Scan Utility\n"
            "Comment=Scan every page in the feeder\nComment[de]=Alle Seiten scannen\n"
            "Comment[zh_TW]=掃描\nExec=feederbench\nTryExec=feederbench\nIcon=feederbench\n"
            "Terminal=false\nStartupNotify=true\nStartupWMClass=feederbench\n"
            "Categories=Graphics;Scanning;Office;\n");
}
