#pragma once
// The program's side of a data source through our Data Source Manager: source triplets go to
// the open source, manager triplets to the manager, and the notices the manager delivers on its
// loop are kept in order.

#include <gtest/gtest.h>

#include <vector>

#include "platform/twain/DataSourceManager.h"
#include "support/TwainDriver.h"

namespace fbtest {

class ManagerDriver final : public TwainDriver {
 public:
  TW_UINT16 call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) override {
    return DSM_Entry(&app, &source, dg, dat, msg, data);
  }
  TW_UINT16 manager(TW_UINT16 dat, TW_UINT16 msg, void* data) {
    return DSM_Entry(&app, nullptr, DG_CONTROL, dat, msg, data);
  }
  // MSG_OPENDSM, the delivery callback, and MSG_OPENDS of the first source into `source`.
  void openFirstSource() {
    delivered.clear();
    ASSERT_EQ(manager(DAT_PARENT, MSG_OPENDSM, nullptr), TWRC_SUCCESS);
    TW_CALLBACK cb{reinterpret_cast<TW_MEMREF>(&deliver), nullptr, 0};
    ASSERT_EQ(manager(DAT_CALLBACK, MSG_REGISTER_CALLBACK, &cb), TWRC_SUCCESS);
    ASSERT_EQ(manager(DAT_IDENTITY, MSG_GETFIRST, &source), TWRC_SUCCESS);
    ASSERT_EQ(manager(DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);
  }

  TW_IDENTITY source{};
  // The messages delivered to the program, in order.
  static inline std::vector<TW_UINT16> delivered;

 private:
  static TW_UINT16 deliver(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16 msg,
                           TW_MEMREF) {
    delivered.push_back(msg);
    return TWRC_SUCCESS;
  }
};

}  // namespace fbtest
