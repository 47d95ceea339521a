/*
 * Checks how a system version is worked out from text: first the number parser, then the reader
 * for os-release values, then the rule that combines both with the kernel release. Those tests
 * pass the texts in directly and do not depend on the host. Only the last one asks the running
 * system, and it can demand no more than a major number above zero.
 */
#include <gtest/gtest.h>

#include "platform/foundation/SystemVersion.h"

namespace {

using fb::SystemVersion;

// Reading stops at the first character that does not continue the number, so "6.1.0-18-amd64"
// gives 6.1.0. The component count tells "12" from "12.0", which the zero-filled version cannot.
// It stops at 3, and a dot without digits after it adds nothing. Text that does not begin with a
// digit gives no version.
TEST(SystemVersion, ParseVersionNumbers) {
  struct {
    const char* text;
    std::optional<SystemVersion> version;
    int components;
  } cases[] = {
      {"12", SystemVersion{12, 0, 0}, 1},
      {"12.8", SystemVersion{12, 8, 0}, 2},
      {"10.15.7", SystemVersion{10, 15, 7}, 3},
      {"6.1.0-18-amd64", SystemVersion{6, 1, 0}, 3},
      {"6.18.44-fc-v3296", SystemVersion{6, 18, 44}, 3},
      {"1.2.3.4", SystemVersion{1, 2, 3}, 3},
      {"12.", SystemVersion{12, 0, 0}, 1},
      {"12.x", SystemVersion{12, 0, 0}, 1},
      {"12.11\n", SystemVersion{12, 11, 0}, 2},
      {"trixie/sid", std::nullopt, 0},
      {"", std::nullopt, 0},
      {".5", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    auto parsed = fb::parseVersionNumbers(c.text);
    ASSERT_EQ(parsed.has_value(), c.version.has_value()) << c.text;
    // The assertion above has made both sides agree, so past this line the expected version is
    // present too and may be dereferenced.
    if (!parsed) continue;
    EXPECT_EQ(parsed->version, *c.version) << c.text;
    EXPECT_EQ(parsed->components, c.components) << c.text;
  }
}

// The key must match in full: VERSION_ID does not answer for VERSION, and a commented line is
// ignored. Either kind of quote is removed and a backslash escape is resolved.
TEST(SystemVersion, OsReleaseValue) {
  const char* text =
      "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
      "# VERSION_ID=\"99\"\n"
      "NAME=Debian\n"
      "VERSION_ID=\"12\"\n"
      "QUOTED='a \"b\"'\n"
      "ESCAPED=\"x\\\"y\"\n";
  EXPECT_EQ(fb::osReleaseValue(text, "VERSION_ID"), "12");
  EXPECT_EQ(fb::osReleaseValue(text, "NAME"), "Debian");
  EXPECT_EQ(fb::osReleaseValue(text, "PRETTY_NAME"), "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(fb::osReleaseValue(text, "QUOTED"), "a \"b\"");
  EXPECT_EQ(fb::osReleaseValue(text, "ESCAPED"), "x\"y");
  EXPECT_EQ(fb::osReleaseValue(text, "VERSION"), std::nullopt);
  // With a repeated key the last assignment wins, as it would if a shell read the file.
  EXPECT_EQ(fb::osReleaseValue("VERSION_ID=1\nVERSION_ID=2\n", "VERSION_ID"), "2");
}

// VERSION_ID "12" has only a major number, so debian_version "12.8" may supply the 8, but "11.9"
// disagrees on the major and leaves 12.0.0. "22.04" already has a minor and becomes 22.4.0.
// Without a usable VERSION_ID the kernel release is taken, even when debian_version reads "12.8".
TEST(SystemVersion, SourcesInOrder) {
  const std::string debian12 = "ID=debian\nVERSION_ID=\"12\"\n";
  struct {
    const char* name;
    std::optional<std::string> osRelease, debianVersion, kernel;
    SystemVersion version;
  } cases[] = {
      {"major from os-release, point from debian_version", debian12, "12.8\n", "6.1.0", {12, 8, 0}},
      {"debian_version of another major is not used", debian12, "11.9\n", "6.1.0", {12, 0, 0}},
      {"debian_version without numbers", debian12, "bookworm/sid\n", "6.1.0", {12, 0, 0}},
      {"no debian_version", debian12, std::nullopt, "6.1.0", {12, 0, 0}},
      {"os-release with minor", "VERSION_ID=22.04\n", "bookworm/sid", "6.1.0", {22, 4, 0}},
      {"no VERSION_ID: kernel", "ID=debian\n", "trixie/sid", "6.1.0-18-amd64", {6, 1, 0}},
      {"no os-release: kernel", std::nullopt, "12.8", "6.18.44-fc", {6, 18, 44}},
      {"VERSION_ID without numbers: kernel",
       "VERSION_ID=rolling\n",
       std::nullopt,
       "6.5.1",
       {6, 5, 1}},
      {"nothing readable", std::nullopt, std::nullopt, std::nullopt, {0, 0, 0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fb::systemVersionFrom(c.osRelease, c.debianVersion, c.kernel), c.version) << c.name;
}

TEST(SystemVersion, RunningSystemAndFormat) {
  EXPECT_EQ(fb::formatSystemVersion({12, 8, 0}), "12.8.0");
  SystemVersion v = fb::currentSystemVersion();
  EXPECT_GT(v.major, 0) << "this host has an os-release file or a kernel release";
}

}  // namespace
