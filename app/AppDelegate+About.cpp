/*
 * Gathers the About texts in one function that touches no interface, then shows them through the
 * presenter, either as a message box or as the standard panel.
 */
#include "app/About.h"

#include "app/AppDelegate.h"
#include "log/Log.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/PropertyList.h"

AboutContent aboutContent(const EditionInfo& edition, const std::string& versionText, int year,
                          int minorVersion) {
  AboutContent c;
  std::string name(edition.aboutName);
  std::string copyright = copyrightLine(edition, year);
  // Minor 14 takes the box and 13 the panel; a 12.3 system, with minor 3, takes the panel too.
  if (minorVersion >= kAboutMessageBoxMinorVersion) {
    c.useMessageBox = true;
    c.message = name + "\n" + versionText;
    c.informativeText = copyright;
    return c;
  }
  c.panel.applicationName = name;
  c.panel.version = "";
  c.panel.applicationVersion = versionText;
  c.panel.copyright = copyright;
  c.panel.iconName = "ZFB";
  c.panel.iconSize = {128, 128};
  return c;
}

void AppDelegate::orderFrontStandardAboutPanel(Sender) {
  fblog::entry("orderFrontStandardAboutPanel");
  std::string version;
  // An unreadable property list or a missing key leaves the version empty, and the About command
  // still shows.
  if (auto info = fb::plist::readDictionaryFile(paths().infoPlist())) {
    version = fb::plist::stringFor(*info, "CFBundleShortVersionString").value_or("");
  }
  AboutContent c = aboutContent(currentEdition(), version, fb::clock::currentYear(),
                                systemVersion.mVersionMinor);
  if (c.useMessageBox) {
    input(c.message, c.informativeText);
  } else {
    presenter().orderFrontStandardAboutPanel(c.panel);
  }
  fblog::exit("orderFrontStandardAboutPanel");
}

void AppDelegate::input(const std::string& message, const std::string& defaultValue) {
  presenter().runMessageBox(message, defaultValue);
}
