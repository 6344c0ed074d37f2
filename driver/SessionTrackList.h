#pragma once
// The drive-class track list of a session written at once by the older CD recorders: each
// track's number, mode, start, length and pregap as minute/second/frame counts and its control
// nibble, and the same layout as a text table for the status device.
#include "driver/DriverContext.h"
#include "drives/TrackList.h"

namespace orbx {
class ISession;
}

// Fills list from the session's tracks in order (the disc mode first: 2 for a CD-ROM XA
// session, else 1), posts the table as message 59 unless it is filtered, and returns the
// list's consistency check: each track ends where the next one's pregap begins. False, with
// the list as far as it got, when the session has more tracks than a list holds.
bool BuildSessionTrackList(DriverContext* context, orbx::ISession* session, TrackList* list);
