// The commit of an import: the index, the report of new IDX files, the
// backups and the replacement of FILES.RA and FILES.RDX.
#include "ops/operations.h"

namespace keldrix {

void CommitImport(Run& run) { (void)run; }

}  // namespace keldrix
