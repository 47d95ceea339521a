#pragma once
// The ui state of a running program as one JSON object, the same for every front end, so that
// the headless program prints it and the desktop tests compare it. Its top-level keys are
// relied on by tests and scripts and are never renamed:
// - "fields": the application object's fields by their system names;
// - "outlets": every outlet by its system name with what it shows ("label", "tooltip",
//   "title", "text", "enabled", "checked", "image", as each applies);
// - "formats": {"items": [...], "selected": N} of the format list;
// - "pages": the page list's rows, each {"caption", "path", "imageIndex"};
// - "preview": {"mode", "frame": [x, y, w, h], "path", "imageIndex"}.
// Keys may be added; "globals" holds the process-wide values of the scanning road.

#include <nlohmann/json.hpp>

class AppDelegate;

nlohmann::json uiState(const AppDelegate& app);
