// Finding, loading, enumerating, opening and closing data sources.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "DsmFixture.h"
#include "platform/foundation/Console.h"

namespace dsmtest {
namespace {

using fb::twain::fromPascal;

// Every test that lists sources lays its bundles out before opening the manager, because the
// folder is read at that moment and not while the manager is open.
class ManagerSources : public DsmTest {};

// Ids follow the sorted folder names and not the order of creation: beta.ds is laid out first, yet
// Alpha.DS gets 2 and beta.ds gets 3. The upper-case extension must be accepted as well.
TEST_F(ManagerSources, EnumeratesInFolderNameOrderWithAssignedIds) {
  addScripted("beta.ds", "Beta");
  addScripted("Alpha.DS", "Alpha");
  addScripted("gamma.ds", "Gamma");
  ASSERT_EQ(openManager(), TWRC_SUCCESS);

  std::vector<std::pair<TW_UINT32, std::string>> seen;
  TW_IDENTITY id{};
  TW_UINT16 rc = call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id);
  while (rc == TWRC_SUCCESS) {
    seen.emplace_back(id.Id, fromPascal(id.ProductName));
    EXPECT_EQ(fromPascal(id.Manufacturer), "Testmaker");
    EXPECT_EQ(id.SupportedGroups & DG_IMAGE, DG_IMAGE);
    rc = call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id);
  }
  // A failure would also leave the loop, so the code that ended the walk is checked before the
  // collected pairs.
  EXPECT_EQ(rc, TWRC_ENDOFLIST);
  EXPECT_EQ(seen, (std::vector<std::pair<TW_UINT32, std::string>>{
                      {2, "Alpha"}, {3, "Beta"}, {4, "Gamma"}}));

  // No source has been chosen yet, so the default is the first one in folder order.
  TW_IDENTITY def{};
  ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &def), TWRC_SUCCESS);
  EXPECT_EQ(def.Id, 2u);
  EXPECT_EQ(fromPascal(def.ProductName), "Alpha");
}

TEST_F(ManagerSources, AnEmptyFolderHasNoSources) {
  ASSERT_EQ(openManager(), TWRC_SUCCESS);
  TW_IDENTITY id{};
  for (TW_UINT16 msg : {MSG_GETFIRST, MSG_GETDEFAULT}) {
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, msg, &id), TWRC_FAILURE);
    EXPECT_EQ(managerCondition(), TWCC_NODS);
  }
  // With no source to fall back on, opening fails with the same condition as the enumeration.
  EXPECT_EQ(openSource(id), TWRC_FAILURE);
  EXPECT_EQ(managerCondition(), TWCC_NODS);
}

TEST_F(ManagerSources, IdentityCallGetsTheApplicationAsOrigin) {
  ScriptedSource& s = addScripted("one.ds", "One");
  ASSERT_EQ(openManager(), TWRC_SUCCESS);
  // Opening the manager sends the source exactly one call, the identity query. The assertion also
  // guards the access to call 0 below.
  ASSERT_EQ(s.callCount(), 1);
  FbScriptedCall c = s.call(0);
  EXPECT_EQ(c.originId, app_.Id);
  EXPECT_EQ(c.dg, DG_CONTROL);
  EXPECT_EQ(c.dat, DAT_IDENTITY);
  EXPECT_EQ(c.msg, MSG_GET);
}

TEST_F(ManagerSources, OpenHandsOverTheEntryPointAndFillsTheRecord) {
  ScriptedSource& s = addScripted("one.ds", "One");
  ASSERT_EQ(openManager(), TWRC_SUCCESS);
  TW_IDENTITY source{};
  ASSERT_EQ(openSource(source), TWRC_SUCCESS);
  EXPECT_EQ(source.Id, 2u);
  EXPECT_EQ(fromPascal(source.ProductName), "One");
  // MSG_GET comes from opening the manager, the other two from opening the source. The entry point
  // is handed over only after MSG_OPENDS has been accepted, so it is the call at index 2.
  EXPECT_EQ(s.messages(), (std::vector<TW_UINT16>{MSG_GET, MSG_OPENDS, MSG_SET}));
  EXPECT_EQ(s.call(2).dat, DAT_ENTRYPOINT);

  TW_ENTRYPOINT ep = s.entryPoint();
  EXPECT_EQ(ep.Size, sizeof(TW_ENTRYPOINT));
  EXPECT_EQ(ep.DSM_Entry, &DSM_Entry);
  ASSERT_NE(ep.DSM_MemAllocate, nullptr);
  // The memory functions have to work as a set. Locking returns the handle's own value, so a
  // handle doubles as the pointer to its block, and the block allocated here is also freed here.
  TW_HANDLE h = ep.DSM_MemAllocate(64);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(ep.DSM_MemLock(h), h);
  ep.DSM_MemUnlock(h);
  ep.DSM_MemFree(h);

  // The application identity the source may keep is the manager's stable copy.
  ASSERT_NE(s.appIdentity(), nullptr);
  EXPECT_NE(s.appIdentity(), &app_);
  EXPECT_EQ(fromPascal(s.appIdentity()->ProductName), "Bench App");
  // State 4 means the source is open; state 3, checked after the close, means that only the
  // manager is.
  EXPECT_EQ(fb::dsm::twainState(source.Id), 4);

  ASSERT_EQ(closeSource(source), TWRC_SUCCESS);
  EXPECT_TRUE(s.received(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS));
  EXPECT_EQ(fb::dsm::twainState(source.Id), 3);
  // Closed sources can be opened again.
  EXPECT_EQ(openSource(source), TWRC_SUCCESS);
}

// One request to open a source, made of an id and a product name, with the result it must give. An
// openedId of 0 means that both sources must stay in state 3.
struct OpenCase {
  const char* name;
  TW_UINT32 id;
  const char* productName;
  TW_UINT16 rc;
  TW_UINT32 openedId;  // 0: none
  TW_UINT16 condition;
};

// GoogleTest prints parameters through this operator, so a failure shows the case's name and not
// its raw bytes.
std::ostream& operator<<(std::ostream& out, const OpenCase& c) {
  return out << c.name;
}

class ManagerOpenChoice : public DsmTest, public ::testing::WithParamInterface<OpenCase> {};

// Alpha in a.ds gets id 2 and Beta in b.ds gets id 3; the cases rely on these numbers.
TEST_P(ManagerOpenChoice, PicksTheNamedSource) {
  const OpenCase& c = GetParam();
  addScripted("a.ds", "Alpha");
  addScripted("b.ds", "Beta");
  ASSERT_EQ(openManager(), TWRC_SUCCESS);
  TW_IDENTITY wanted{};
  wanted.Id = c.id;
  fb::twain::toPascal(wanted.ProductName, c.productName);
  EXPECT_EQ(openSource(wanted), c.rc);
  EXPECT_EQ(managerCondition(), c.condition);
  // Both sources are looked at, so opening the wrong one is noticed too. For openedId 3, source 2
  // must be in state 3 and source 3 in state 4.
  for (TW_UINT32 id : {2u, 3u}) EXPECT_EQ(fb::dsm::twainState(id), id == c.openedId ? 4 : 3);
  if (c.openedId) {
    EXPECT_EQ(wanted.Id, c.openedId);
  }
}

// A nonzero id decides first, then the name, and only a blank record takes the default.
// IdWinsOverName passes id 2 with the name Beta and must get Alpha, while the unknown id 9 fails
// and does not fall back to the default.
INSTANTIATE_TEST_SUITE_P(
    Cases, ManagerOpenChoice,
    ::testing::Values(OpenCase{"ById", 3, "", TWRC_SUCCESS, 3, TWCC_SUCCESS},
                      OpenCase{"IdWinsOverName", 2, "Beta", TWRC_SUCCESS, 2, TWCC_SUCCESS},
                      OpenCase{"ByName", 0, "Beta", TWRC_SUCCESS, 3, TWCC_SUCCESS},
                      OpenCase{"DefaultWhenBlank", 0, "", TWRC_SUCCESS, 2, TWCC_SUCCESS},
                      OpenCase{"UnknownId", 9, "", TWRC_FAILURE, 0, TWCC_NODS},
                      OpenCase{"UnknownName", 0, "Delta", TWRC_FAILURE, 0, TWCC_NODS}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManagerSources, ASourceThatRefusesToOpenStaysClosed) {
  ScriptedSource& s = addScripted("one.ds", "One");
  // Only MSG_OPENDS is refused. The identity query still succeeds, so the source is listed and the
  // refusal is met at the open itself.
  s.setResult(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, TWRC_FAILURE);
  ASSERT_EQ(openManager(), TWRC_SUCCESS);
  TW_IDENTITY source{};
  EXPECT_EQ(openSource(source), TWRC_FAILURE);
  EXPECT_EQ(managerCondition(), TWCC_OPERATIONERROR);
  // The id is written out as 2 because the caller's record stays at 0 after a refused open.
  EXPECT_EQ(fb::dsm::twainState(2), 3);
  EXPECT_FALSE(s.received(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET));
  EXPECT_EQ(source.Id, 0u);  // the caller's record is not filled
}

TEST_F(ManagerSources, ASourceThatRefusesToCloseStaysOpen) {
  ScriptedSource& s = addScripted("one.ds", "One");
  ASSERT_EQ(openManager(), TWRC_SUCCESS);
  TW_IDENTITY source = openFirst();
  // The refusal is set after the source is open. A failed close must leave state 4, so that the
  // same record can be used to close it again once the source agrees.
  s.setResult(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, TWRC_FAILURE);
  EXPECT_EQ(closeSource(source), TWRC_FAILURE);
  EXPECT_EQ(managerCondition(), TWCC_OPERATIONERROR);
  EXPECT_EQ(fb::dsm::twainState(source.Id), 4);
  s.setResult(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, TWRC_SUCCESS);
  EXPECT_EQ(closeSource(source), TWRC_SUCCESS);
  EXPECT_EQ(fb::dsm::twainState(source.Id), 3);
}

// Each bundle fails at a different step, from a missing binary or a text file in its place to a
// plugin without DS_Entry or one that refuses its identity. Escapes.ds names a binary that climbs
// out of its own bundle into Good.ds, and must be refused although a usable plugin lies there.
TEST_F(ManagerSources, BadBundlesAreSkippedWithOneLineEachAndTheRestWork) {
  layOutSourceBundle(sources_, "NoInfo.ds", "Scripted", FB_DSM_SCRIPTED_SOURCE, false);
  layOutSourceBundle(sources_, "NoBinary.ds", "Missing", "");
  std::string text = layOutSourceBundle(sources_, "NotElf.ds", "Text", "");
  fbtest::writeFile(text, "this is not a shared object\n");
  layOutSourceBundle(sources_, "NoEntry.ds", "NoEntry", FB_DSM_NO_ENTRY_SOURCE);
  layOutSourceBundle(sources_, "Escapes.ds", "../../../Good.ds/Versions/A/Scripted", "");
  addScripted("FailsIdentity.ds", "Fails")
      .setResult(DG_CONTROL, DAT_IDENTITY, MSG_GET, TWRC_FAILURE);
  ScriptedSource& good = addScripted("Good.ds", "Good");
  fbtest::writeFile(sources_ + "/Loose.ds", "a file, not a bundle");
  // The extension .dsx does not mark a source, so this folder is passed over without a message,
  // unlike Loose.ds, which has the right extension but is a plain file.
  fbtest::writeFile(sources_ + "/Other.dsx/Versions/A/Resources/Info.plist", "ignored");

  // The capture has to start before the manager opens, since the messages are written while the
  // folder is read.
  fb::ConsoleCapture console;
  ASSERT_EQ(openManager(), TWRC_SUCCESS);

  for (const char* bad : {"NoInfo.ds", "NoBinary.ds", "NotElf.ds", "NoEntry.ds", "Escapes.ds",
                          "FailsIdentity.ds", "Loose.ds"}) {
    int lines = 0;
    for (const std::string& line : console.lines())
      if (line.find(std::string("\"") + bad + "\"") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1) << bad;
  }
  EXPECT_FALSE(console.contains("Other.dsx"));
  // The quotes matter: the binary path named by Escapes.ds also contains Good.ds, but not directly
  // between quotes.
  EXPECT_FALSE(console.contains("\"Good.ds\""));

  TW_IDENTITY id{};
  ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id), TWRC_SUCCESS);
  EXPECT_EQ(fromPascal(id.ProductName), "Good");
  // The end of the list straight after Good shows that none of the bad bundles was given a place.
  EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id), TWRC_ENDOFLIST);
  TW_IDENTITY source = openFirst();
  EXPECT_TRUE(good.received(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS));
  EXPECT_EQ(closeSource(source), TWRC_SUCCESS);
}

TEST_F(ManagerSources, PluginsStayLoadedUntilTheManagerCloses) {
  // The bundle is laid out without addScripted, because the test's own handle on the plugin would
  // keep it loaded and hide what the manager does.
  std::string plugin = layOutSourceBundle(sources_, "one.ds", "Scripted", FB_DSM_SCRIPTED_SOURCE);
  auto loaded = [&] {
    // RTLD_NOLOAD gives a handle only if the plugin is already in the process. That handle counts
    // as a reference, so it is closed at once; otherwise the probe itself would keep the plugin
    // loaded.
    void* h = dlopen(plugin.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
  };
  EXPECT_FALSE(loaded());
  ASSERT_EQ(openManager(), TWRC_SUCCESS);
  EXPECT_TRUE(loaded());
  TW_IDENTITY source = openFirst();
  ASSERT_EQ(closeSource(source), TWRC_SUCCESS);
  EXPECT_TRUE(loaded());
  ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr), TWRC_SUCCESS);
  EXPECT_FALSE(loaded());
  EXPECT_EQ(fb::dsm::twainState(), 2);
}

TEST_F(ManagerSources, ReopeningTheManagerReadsTheFolderAgain) {
  addScripted("a.ds", "Alpha");
  ASSERT_EQ(openManager(), TWRC_SUCCESS);
  ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr), TWRC_SUCCESS);
  // The digit sorts before the letter, so 0first.ds takes the default place from a.ds, but only if
  // the folder is read anew.
  addScripted("0first.ds", "First");
  ASSERT_EQ(openManager(), TWRC_SUCCESS);
  TW_IDENTITY def{};
  ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &def), TWRC_SUCCESS);
  EXPECT_EQ(fromPascal(def.ProductName), "First");
}

TEST_F(ManagerSources, ResetClosesWhatIsStillOpen) {
  ScriptedSource& s = addScripted("one.ds", "One");
  s.setAnswers(0, 0);
  ASSERT_EQ(openManager(), TWRC_SUCCESS);
  ASSERT_EQ(registerCallback(), TWRC_SUCCESS);
  TW_IDENTITY source = openFirst();
  ASSERT_EQ(userInterface(source, MSG_ENABLEDS), TWRC_SUCCESS);
  // The notification is accepted and queued but not delivered yet, because the loop has not run.
  // The source is now ready to transfer, which gives reset() three steps to undo.
  ASSERT_EQ(s.notify(MSG_XFERREADY), TWRC_SUCCESS);
  fb::dsm::reset();
  std::vector<TW_UINT16> tail;
  // The last three calls must step back in order: drop the pending transfers, disable, then close.
  for (int i = s.callCount() - 3; i < s.callCount(); ++i) tail.push_back(s.call(i).msg);
  EXPECT_EQ(tail, (std::vector<TW_UINT16>{MSG_RESET, MSG_DISABLEDS, MSG_CLOSEDS}));
  // The queued notification belongs to a manager that is gone.
  loop_.runUntilIdle();
  EXPECT_TRUE(deliveries().empty());
}

}  // namespace
}  // namespace dsmtest
