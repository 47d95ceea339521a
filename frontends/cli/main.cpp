// feederbench-cli: the program with the headless ui, driven by a list of user actions.
#include <iostream>
#include <string>
#include <vector>

#include "frontends/cli/AppSession.h"
#include "frontends/cli/CliCommand.h"
#include "frontends/cli/CliRunner.h"
#include "frontends/cli/TestSeams.h"
#include "platform/foundation/Environment.h"

// Runs the program from its command line to its exit code, each step only if the one before
// succeeded. A bad argument or a bad test setting from the environment ends with 2, a bundle that
// is neither named nor found with 1, and a request for help with 0. The test seams are installed
// before the bundle is looked up and the run starts, so both already work under them.
int main(int argc, char** argv) {
  const std::string program = "feederbench-cli";
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  std::optional<CliCommand> command = parseCliCommand(args, &error);
  if (!command) {
    std::cerr << program << ": " << error << "\nTry '" << program << " --help'.\n";
    return 2;
  }
  if (command->help) {
    std::cout << cliHelpText(program);
    return 0;
  }
  std::optional<TestSeams> seams =
      parseTestSeams([](const char* name) { return fb::environmentVariable(name); }, &error);
  if (!seams) {
    std::cerr << program << ": " << error << '\n';
    return 2;
  }
  installTestSeams(*seams);

  std::optional<std::string> bundle = command->bundle;
  if (!bundle) bundle = runningBundlePath(&error);
  if (!bundle) {
    std::cerr << program << ": " << error << '\n';
    return 1;
  }
  return runCli(*command, launchPaths(*bundle, command->root), std::cout, std::cerr);
}
