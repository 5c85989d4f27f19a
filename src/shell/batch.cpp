#include "shell/batch.h"

namespace shell {

// Placeholder until the driver is built.
int run_batch(Program, const std::vector<std::string>&, ProgramHooks&, Messages&) { return 1; }

}  // namespace shell
