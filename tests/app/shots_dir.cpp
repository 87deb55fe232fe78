// The one file that knows the build's folder for pictures, so that the many
// that include quick_view.h compile the same in every checkout.
#include "quick_view.h"

namespace vozo::app::testing {

std::filesystem::path shotsDir() { return VOZO_SHOTS_DIR; }

}  // namespace vozo::app::testing
