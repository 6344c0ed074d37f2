#pragma once
// The "orbx:disc" element of the disc report: the disc's state and its sessions and tracks as
// its session/track model describes them.
class TiXmlElement;

namespace orbx {
class ISessionTrackModel;
}

// Names the caller's element "orbx:disc" and fills its attributes and its "session" children;
// the caller inserts it into its report. Reads the model only.
void WriteDiscStatusReport(TiXmlElement& element, orbx::ISessionTrackModel* model);
