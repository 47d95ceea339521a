/*
 * Drives DSM_Entry from a test and records what comes back through the registered callback. SetUp
 * points the manager at an empty sources folder and a headless loop, addScripted fills that folder
 * with plugin bundles, and the helpers below then send triplets as one fixed application. A test
 * steers and inspects a plugin through its ScriptedSource, while notifications to the application
 * land in a global list guarded by a mutex. TearDown resets the manager before the fixture's
 * members, which it was configured with, are destroyed.
 */
#pragma once
// Shared pieces of the manager tests: a sources folder laid out in a private temporary folder,
// the scripted source's controls, the application identity and a recording callback.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ScriptedSourceApi.h"
#include "platform/foundation/PropertyList.h"
#include "platform/runloop/HeadlessRunLoop.h"
#include "platform/twain/DataSourceManager.h"
#include "platform/twain/PascalString.h"
#include "support/BundleTree.h"
#include "support/TempDir.h"

namespace dsmtest {

using fbtest::layOutSourceBundle;

// The scripted source loaded from one bundle's plugin file. dlopen of the same file gives the
// instance the manager loads, so scripting before MSG_OPENDSM also steers the identity call.
class ScriptedSource {
 public:
  // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a test, and
  // RTLD_LOCAL keeps the identically named exports of several loaded copies apart.
  explicit ScriptedSource(const std::string& pluginPath)
      : handle_(dlopen(pluginPath.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) throw std::runtime_error(dlerror());
    setIdentity = get<FbScriptedSetIdentity>("FbScripted_SetIdentity");
    setResult = get<FbScriptedSetResult>("FbScripted_SetResult");
    notifyDuring = get<FbScriptedNotifyDuring>("FbScripted_NotifyDuring");
    notify = get<FbScriptedNotify>("FbScripted_Notify");
    setAnswers = get<FbScriptedSetAnswers>("FbScripted_SetAnswers");
    callCount = get<FbScriptedCallCount>("FbScripted_CallCount");
    call = get<FbScriptedGetCall>("FbScripted_GetCall");
    entryPoint = get<FbScriptedEntryPoint>("FbScripted_EntryPoint");
    appIdentity = get<FbScriptedAppIdentity>("FbScripted_AppIdentity");
  }
  ~ScriptedSource() { dlclose(handle_); }
  // A copy would call dlclose on a handle it never opened, dropping a reference that belongs to
  // the original.
  ScriptedSource(const ScriptedSource&) = delete;
  ScriptedSource& operator=(const ScriptedSource&) = delete;

  // Whether the source has received this triplet.
  bool received(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg) const {
    for (int i = 0; i < callCount(); ++i) {
      FbScriptedCall c = call(i);
      if (c.dg == dg && c.dat == dat && c.msg == msg) return true;
    }
    return false;
  }
  // Message codes alone, in call order. MSG_GET on DAT_STATUS and MSG_GET on DAT_CAPABILITY give
  // equal entries, so use received() where the group or data type matters.
  std::vector<TW_UINT16> messages() const {
    std::vector<TW_UINT16> out;
    for (int i = 0; i < callCount(); ++i) out.push_back(call(i).msg);
    return out;
  }

  // Pointers into the loaded library, valid only while this object holds its handle.
  FbScriptedSetIdentity setIdentity;
  FbScriptedSetResult setResult;
  FbScriptedNotifyDuring notifyDuring;
  FbScriptedNotify notify;
  FbScriptedSetAnswers setAnswers;
  FbScriptedCallCount callCount;
  FbScriptedGetCall call;
  FbScriptedEntryPoint entryPoint;
  FbScriptedAppIdentity appIdentity;

 private:
  // The cast cannot check that F matches the exported function, so each type and name pair in the
  // constructor must agree with ScriptedSourceApi.h.
  template <typename F>
  F get(const char* name) {
    void* symbol = dlsym(handle_, name);
    if (!symbol) throw std::runtime_error(std::string("missing ") + name);
    return reinterpret_cast<F>(symbol);
  }
  void* handle_;
};

// What the registered callback received.
struct Delivery {
  TW_UINT32 originId;
  std::string originName;
  TW_UINT32 destId;
  std::string destName;
  TW_UINT32 dg;
  TW_UINT16 dat;
  TW_UINT16 msg;
  // The raw pointer as delivered; what it points to is not copied, unlike the two product names.
  TW_MEMREF data;
  std::thread::id thread;
};

// Inline, so every translation unit including this header shares one mutex and one list, which is
// why SetUp has to empty the list between tests.
inline std::mutex gDeliveriesMutex;
inline std::vector<Delivery> gDeliveries;

// Reads both identities without a null check, so origin and dest must be set. The lock allows a
// call from any thread, and the thread id lets a test check which one it was.
inline TW_UINT16 recordingCallback(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg,
                                   TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  std::lock_guard lock(gDeliveriesMutex);
  gDeliveries.push_back({origin->Id, fb::twain::fromPascal(origin->ProductName), dest->Id,
                         fb::twain::fromPascal(dest->ProductName), dg, dat, msg, data,
                         std::this_thread::get_id()});
  return TWRC_SUCCESS;
}

// Returns a copy made under the lock, so a test can walk it while further deliveries arrive.
inline std::vector<Delivery> deliveries() {
  std::lock_guard lock(gDeliveriesMutex);
  return gDeliveries;
}

inline TW_IDENTITY appIdentity() {
  TW_IDENTITY app{};
  app.Id = 1;
  app.ProtocolMajor = TWON_PROTOCOLMAJOR;
  app.ProtocolMinor = TWON_PROTOCOLMINOR;
  app.SupportedGroups = DG_CONTROL | DG_IMAGE;
  fb::twain::toPascal(app.Manufacturer, "Bench Maker");
  fb::twain::toPascal(app.ProductFamily, "Bench");
  fb::twain::toPascal(app.ProductName, "Bench App");
  return app;
}

// A configured manager over a private sources folder, reset afterwards.
class DsmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sources_ = dir_.str() + "/TWAIN Data Sources";
    std::filesystem::create_directories(sources_);
    fb::dsm::configure(sources_, &loop_);
    std::lock_guard lock(gDeliveriesMutex);
    gDeliveries.clear();
  }
  void TearDown() override { fb::dsm::reset(); }

  // A bundle with a copy of the scripted source, under control of the returned object.
  ScriptedSource& addScripted(const std::string& folderName, const std::string& productName) {
    std::string plugin =
        layOutSourceBundle(sources_, folderName, "Scripted", FB_DSM_SCRIPTED_SOURCE);
    // Held by unique_ptr so that references returned earlier stay valid when the vector grows.
    scripted_.push_back(std::make_unique<ScriptedSource>(plugin));
    scripted_.back()->setIdentity("Testmaker", productName.c_str());
    return *scripted_.back();
  }

  // Passes the same app_ object every time, so anything the manager writes into it is seen by
  // later calls.
  TW_UINT16 call(pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return DSM_Entry(&app_, dest, dg, dat, msg, data);
  }
  TW_UINT16 openManager() { return call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr); }
  TW_UINT16 registerCallback() {
    TW_CALLBACK cb{reinterpret_cast<TW_MEMREF>(&recordingCallback), nullptr, 0};
    return call(nullptr, DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &cb);
  }
  TW_UINT16 openSource(TW_IDENTITY& source) {
    return call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source);
  }
  TW_UINT16 closeSource(TW_IDENTITY& source) {
    return call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source);
  }
  TW_UINT16 userInterface(TW_IDENTITY& source, TW_UINT16 msg) {
    // Zero-filled: ShowUI and ModalUI are false and there is no parent window.
    TW_USERINTERFACE ui{};
    return call(&source, DG_CONTROL, DAT_USERINTERFACE, msg, &ui);
  }
  TW_UINT16 managerCondition() {
    // The code starts as 0xffff, so a query that leaves the status unwritten cannot pass for
    // condition 0, TWCC_SUCCESS.
    TW_STATUS status{0xffff, 0};
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
    return status.ConditionCode;
  }
  // The first source opened and returned with its full identity.
  TW_IDENTITY openFirst() {
    TW_IDENTITY source{};
    EXPECT_EQ(openSource(source), TWRC_SUCCESS);
    return source;
  }

  // Members are destroyed in reverse order: the scripted libraries are closed first and the
  // temporary folder holding their files goes last.
  fbtest::TempDir dir_;
  std::string sources_;
  fb::HeadlessRunLoop loop_;
  TW_IDENTITY app_ = appIdentity();
  std::vector<std::unique_ptr<ScriptedSource>> scripted_;
};

}  // namespace dsmtest
