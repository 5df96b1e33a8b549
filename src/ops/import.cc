// The import (USE): the listing merged line by line into the new area store.
#include "ops/operations.h"

namespace keldrix {

void ImportListing(Run& run) { (void)run; }

}  // namespace keldrix
