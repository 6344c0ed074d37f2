#pragma once
// A video-CD track read as a file: a RIFF "CDXA" file whose "data" chunk holds the track's
// raw 2352-byte sectors. The MPEG analyser reads such a file through the sectors' form-2 user
// data, so that it sees the packs as they lie on the disc.
namespace orbx {

class IReadStream;
class IStatusDevice;

// The stream of the 2324-byte user data of every whole sector of the "data" chunk, with one
// reference and the source referenced by it; null for any other file or when a read, rewind
// or skip of the source fails, and before the video side has its manager. The source is
// rewound in every case; nothing is reported.
IReadStream* OpenVideoCDTrackPayload(IReadStream* source, IStatusDevice* status);

} // namespace orbx
