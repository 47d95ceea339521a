#pragma once
// A scripted manager for the session handler tests: it answers per (DAT, MSG), TWRC_SUCCESS
// unless told otherwise, and records every call the handler makes.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "twain/TWAINHandler.h"

namespace handlertest {

struct Sent {
  bool toSource;  // pDest was set
  TW_UINT32 dg;
  TW_UINT16 dat;
  TW_UINT16 msg;
  TW_MEMREF data;
  pTW_IDENTITY origin;
  pTW_IDENTITY dest;
  TW_CALLBACK callback;  // copy, for DAT_CALLBACK
  TW_USERINTERFACE ui;   // copy, for DAT_USERINTERFACE
  bool operator==(const Sent&) const = delete;
};

// The scripted manager: answers per (DAT, MSG), default TWRC_SUCCESS; records every call.
struct Script {
  std::map<std::pair<TW_UINT16, TW_UINT16>, TW_UINT16> answers;
  TW_IDENTITY identityToReturn{};
  std::vector<Sent> sent;
};
inline Script gScript;

inline TW_UINT16 scriptedEntry(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat,
                               TW_UINT16 msg, TW_MEMREF data) {
  Sent s{dest != nullptr, dg, dat, msg, data, origin, dest, {}, {}};
  if (dat == DAT_CALLBACK && data) s.callback = *static_cast<TW_CALLBACK*>(data);
  if (dat == DAT_USERINTERFACE && data) s.ui = *static_cast<TW_USERINTERFACE*>(data);
  gScript.sent.push_back(s);
  TW_UINT16 rc = TWRC_SUCCESS;
  if (auto it = gScript.answers.find({dat, msg}); it != gScript.answers.end()) rc = it->second;
  // A manager writes the identity even when it fails; the handler must not take it then.
  if (dat == DAT_IDENTITY && (msg == MSG_GETFIRST || msg == MSG_GETNEXT || msg == MSG_GETDEFAULT))
    *static_cast<pTW_IDENTITY>(data) = gScript.identityToReturn;
  return rc;
}

inline std::vector<TW_UINT16> messages() {
  std::vector<TW_UINT16> out;
  for (const Sent& s : gScript.sent) out.push_back(s.msg);
  return out;
}

inline TW_IDENTITY identityNamed(TW_UINT32 id, const char* name) {
  TW_IDENTITY identity{};
  identity.Id = id;
  identity.ProductName[0] = static_cast<char>(std::strlen(name));
  std::memcpy(identity.ProductName + 1, name, std::strlen(name));
  return identity;
}

inline bool sameBytes(const TW_IDENTITY& a, const TW_IDENTITY& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

class TWAINHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override { gScript = Script{}; }
  TWAINHandler make() {
    return TWAINHandler("\x07Zelvora", "\x0aLeafKeeper",
                        "\x0c"
                        "Feeder Bench",
                        "\x04"
                        "1.00",
                        scriptedEntry);
  }
};

}  // namespace handlertest
