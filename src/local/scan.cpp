#include "local/local.h"

namespace vozo::local {

// Folder scanning is not part of the library yet: a rescan leaves the
// catalog as it is.
void Source::Rescan() {}

}  // namespace vozo::local
