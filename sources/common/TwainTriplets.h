#pragma once
// The TWAIN triplets both data sources answer, the states (3 loaded ... 7 transferring) each is
// valid in, whether it needs a data record, and the checks every call passes before a handler
// runs:
// - DG_CONTROL / DAT_STATUS / MSG_GET reports the previous triplet's condition code and changes
//   nothing (TWRC_FAILURE when there is no record to fill);
// - a triplet not in the table gets TWRC_FAILURE / TWCC_BADPROTOCOL;
// - a known one outside its states TWRC_FAILURE / TWCC_SEQERROR;
// - one that needs a data record and has none TWRC_FAILURE / TWCC_BADVALUE.
// Otherwise the source's own handler answers. The condition code of every call but the status
// query is kept for the next status query.
//
// The table's user has a Result {rc, cc} (usually TwainResult), the handlers named in the table
// (Result (pTW_IDENTITY, void*)) and befriends TripletTable<itself>: DataSource.h, on which every
// data source of ours is built, answers them through its hooks.

#include <initializer_list>

#include "platform/twain/TwainTypes.h"

namespace fb::sourcekit {

// A triplet's answer: its return code, and the condition code kept for the status query.
struct TwainResult {
  TW_UINT16 rc;
  TW_UINT16 cc;
};

constexpr TwainResult ok() {
  return {TWRC_SUCCESS, TWCC_SUCCESS};
}
constexpr TwainResult failure(TW_UINT16 cc) {
  return {TWRC_FAILURE, cc};
}

// A set of TWAIN states as bits (bit n: state n).
constexpr unsigned inStates(std::initializer_list<int> states) {
  unsigned mask = 0;
  for (int s : states) mask |= 1u << s;
  return mask;
}

template <class Source>
class TripletTable {
 public:
  using Result = typename Source::Result;
  using Handler = Result (Source::*)(pTW_IDENTITY, void*);

  struct Triplet {
    TW_UINT32 dg;
    TW_UINT16 dat;
    TW_UINT16 msg;
    unsigned states;
    bool needsData;
    Handler handler;
  };

  // The entry of the table for this triplet; nullptr when the sources do not answer it.
  static const Triplet* find(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg) {
    using S = Source;
    static const Triplet kTriplets[] = {
        {DG_CONTROL, DAT_IDENTITY, MSG_GET, inStates({3, 4, 5, 6, 7}), true, &S::identityGet},
        {DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, inStates({3}), true, &S::openDs},
        {DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, inStates({4}), false, &S::closeDs},
        {DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, inStates({3, 4}), true, &S::entryPointSet},
        {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, inStates({4}), true, &S::enableDs},
        {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, inStates({4}), true,
         &S::enableDsUiOnly},
        {DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, inStates({5}), false, &S::disableDs},
        {DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, inStates({5, 6, 7}), false, &S::processEvent},
        {DG_CONTROL, DAT_XFERGROUP, MSG_GET, inStates({4, 5, 6}), true, &S::xferGroupGet},
        {DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, inStates({4, 5, 6}), true, &S::setupMemXferGet},
        {DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, inStates({4, 5, 6}), true, &S::setupFileXferGet},
        {DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT, inStates({4, 5, 6}), true,
         &S::setupFileXferGetDefault},
        {DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, inStates({4, 6}), true, &S::setupFileXferSet},
        {DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, inStates({4, 5, 6, 7}), true, &S::pendingGet},
        {DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, inStates({6, 7}), true, &S::pendingEndXfer},
        {DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, inStates({6}), true, &S::pendingReset},
        {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, inStates({6, 7}), true, &S::imageInfoGet},
        {DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, inStates({6, 7}), true, &S::imageMemXferGet},
        {DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, inStates({6}), false, &S::imageFileXferGet},
    };
    for (const Triplet& t : kTriplets)
      if (t.dg == dg && t.dat == dat && t.msg == msg) return &t;
    return nullptr;
  }

  // One call of the source's entry: the checks above, then its handler. `condition` is the
  // source's kept condition code, read by the status query and set by every other call.
  static TW_UINT16 dispatch(Source& source, int state, TW_UINT16& condition, pTW_IDENTITY origin,
                            TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    if (dg == DG_CONTROL && dat == DAT_STATUS && msg == MSG_GET) {
      if (!data) return TWRC_FAILURE;
      auto* status = static_cast<TW_STATUS*>(data);
      status->ConditionCode = condition;
      status->Reserved = 0;
      return TWRC_SUCCESS;
    }
    Result result;
    const Triplet* t = find(dg, dat, msg);
    if (!t)
      result = Result{TWRC_FAILURE, TWCC_BADPROTOCOL};
    else if (state < 0 || state > 31 || !(t->states & (1u << state)))
      result = Result{TWRC_FAILURE, TWCC_SEQERROR};
    else if (t->needsData && !data)
      result = Result{TWRC_FAILURE, TWCC_BADVALUE};
    else
      result = (source.*(t->handler))(origin, data);
    condition = result.cc;
    return result.rc;
  }
};

}  // namespace fb::sourcekit
