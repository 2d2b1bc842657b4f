#pragma once
#include "app/Options.h"

namespace app {

// Sets up the data folder and the log, chooses the backend, and runs the frame loop. Returns
// the process exit status.
int Run(const Options& options);

}  // namespace app
