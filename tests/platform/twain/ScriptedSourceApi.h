#pragma once
// The control surface of the scripted data source that the manager tests build (a plugin of its
// own, ScriptedSource.cpp). The test opens the same plugin file as the manager with dlopen,
// which hands both the one loaded instance, and steers it through these functions.

#include "platform/twain/TwainTypes.h"

extern "C" {

struct FbScriptedCall {
  TW_UINT32 originId;
  TW_UINT32 dg;
  TW_UINT16 dat;
  TW_UINT16 msg;
  TW_MEMREF data;
};

// Identity answered to DAT_IDENTITY / MSG_GET (plain C strings).
typedef void (*FbScriptedSetIdentity)(const char* manufacturer, const char* productName);
// Return code for one triplet; every other triplet answers TWRC_SUCCESS.
typedef void (*FbScriptedSetResult)(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_UINT16 rc);
// While handling this triplet, send `notification` through the manager's entry point.
typedef void (*FbScriptedNotifyDuring)(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                       TW_UINT16 notification);
// Sends a notification now; 0xffff when the source holds no entry point.
typedef TW_UINT16 (*FbScriptedNotify)(TW_UINT16 notification);
// DAT_IMAGEINFO answers ImageWidth = marker; DAT_PENDINGXFERS / MSG_ENDXFER answers Count.
typedef void (*FbScriptedSetAnswers)(TW_INT32 marker, TW_UINT16 pendingAfterEndXfer);
typedef int (*FbScriptedCallCount)();
typedef FbScriptedCall (*FbScriptedGetCall)(int index);
// The entry point the source was handed (Size 0 when none), and the application identity it
// was given with MSG_OPENDS (null before).
typedef TW_ENTRYPOINT (*FbScriptedEntryPoint)();
typedef const TW_IDENTITY* (*FbScriptedAppIdentity)();

}  // extern "C"
