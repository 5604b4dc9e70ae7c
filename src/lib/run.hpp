#pragma once

namespace depot {

// Builds the desktop application with the window shell and runs its event
// loop until the main window closes; returns the process exit code.
int run(int argc, char** argv);

}  // namespace depot
