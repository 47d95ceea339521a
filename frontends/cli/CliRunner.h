#pragma once
// Runs the program headless for one command line: start-up as the desktop program does, the
// select-source window answered as asked, then each action through the ui model (pressing the
// toolbar item, choosing the menu item, picking in the combo box, typing into the field),
// every pending event handled after each one, and File > Quit at the end unless the program
// has ended already. Alerts go to `out` as "ALERT <key>: <text>", the state as JSON lines.

#include <iosfwd>

#include "frontends/cli/CliCommand.h"
#include "product/Paths.h"

// Returns the exit status: 0 when the program ended normally.
int runCli(const CliCommand& command, const Paths& paths, std::ostream& out, std::ostream& err);
