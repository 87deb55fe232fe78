/*
 * Holds the one host pointer without owning it: replacing or clearing it deletes nothing.
 */
#include "app/kit/track_host.h"

namespace vozo::app::kit {
namespace {
TrackHost* theHost = nullptr;
}

TrackHost* TrackHost::get() { return theHost; }

void TrackHost::set(TrackHost* host) { theHost = host; }

}  // namespace vozo::app::kit

#include "moc_track_host.cpp"
