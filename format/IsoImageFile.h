#pragma once
// ISO images: a plain file of 2048-byte user-data sectors, the one mode-1 data track of a
// disc, without headers or pregap. Files are named by URL and opened through the manager's
// read- and write-stream creators, so any scheme those know can be read.
namespace orbx {

class ISessionedDiscImage;
class IStatusDevice;
class IString;

// Whether the URL opens to a stream of a whole number of 2048-byte sectors, at least one.
bool ProbeIsoImage(IString* url);

// One session of one track (number 1, mode 1, control 4, sector format 8, pregap 150, start
// 0, the file's whole sectors long) over raw 2352-byte sectors: 150 zero sectors, then each
// file sector with 16 blank bytes before it and 288 after. One reference, or null when the
// URL does not open or cannot be read. A null status means the default status device.
ISessionedDiscImage* ReadIsoImage(IString* url, IStatusDevice* status);

// Stores the user data of the image's only track from its start, without the pregap. False
// for anything but one session of one mode-1 track, for an output that cannot be made, and
// for a failure or abort of the copy. A file URL is written beside the file and put in its
// place only when the copy succeeded, so a failed write leaves a file that stood there as it
// was; any other URL is written directly and deleted on failure.
bool WriteIsoImage(IString* url, ISessionedDiscImage* image, IStatusDevice* status);

} // namespace orbx
