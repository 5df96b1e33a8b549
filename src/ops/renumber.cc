// The renumbering (RENUM): consecutive area numbers, FDB files moved along.
#include "ops/operations.h"

namespace keldrix {

void Renumber(Run& run) { (void)run; }

}  // namespace keldrix
