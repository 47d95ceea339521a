#pragma once
// The page display's part of the application object's state: the preview's frames and the
// switches that say what the next display step does.

#include "platform/graphics/Geometry.h"

struct DisplayState {
  fb::graphics::Rect orgRect;
  fb::graphics::Rect saveRect;
  bool mNeedSetImage = true;
  bool firstFitImage = false;
  bool changeThumbnailSelect = false;
  bool _FloppySwitchON = true;
};
