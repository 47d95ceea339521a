#pragma once
// The start of the TWAIN session (AppDelegate::TwainInit) and the callback the Data Source
// Manager calls. The callback does no work of its own: it schedules the handling method on the
// main run loop, kCallbackDelay later, so the handling runs after the callback has returned.

#include <chrono>

#include "platform/twain/TwainTypes.h"

inline constexpr std::chrono::milliseconds kCallbackDelay{100};

// What the callback schedules for a message.
enum class CallbackAction { None, XferReady, CloseRequest };
CallbackAction callbackActionFor(TW_UINT16 msg);
