#pragma once
// Saves a disc image as the library's own disc-image file (".vordisc"). The image decides the
// form of the file:
//
//     answers ISessionedDiscImage                  -> sessions: one DATA per session
//     only IFragmentedDiscImage, not one session   -> fragments: DESC + DATA per fragment
//     only IFragmentedDiscImage, one session       -> sessions: session 0, its fragments
//                                                     reordered into one DATA by address
//     neither                                      -> version and texts only
//
// The session layouts are written before the data; in the fragment form they are written a
// second time after the last fragment, when the image's producer has settled them.
#include <cstdint>
#include <functional>

namespace chf {
class CChunkFile;
class CChunkIterator;
class IStream;
} // namespace chf

namespace orbx {

class IDiscImage;
class IReadStream;
class ISessionDescriptor;
class IStatusDevice;
class IString;

// True when the file was written completely. A null status means the default status device;
// progress goes to it as phase 5 from 0 to 100. The file and its parts are written under a
// temporary name in the same folder and take the place of an earlier image only once
// complete, so a failed save leaves that image as it was.
bool WriteOrbxDiscImage(IString* fileName, IDiscImage* image, IStatusDevice* status);

// The body of the file for the image, appended to a chunk file just made: "VERS" to the last
// DATA, then progress 100. spansParts answers, after the data, whether the file has grown past
// its first part ("VERS" becomes 3 then). Throws what the chunk streams throw, and
// formatexception when a layout rewrite meets other chunks than were written. False, without
// a message of its own, when a copy failed, came short or was aborted, the fragment sequence
// ended otherwise than at its end, or the image cannot be stored in the form it asks for.
bool WriteDiscImageBody(chf::CChunkFile* file, IDiscImage* image, IStatusDevice* sd,
                        const std::function<bool()>& spansParts);

// Appends the layout of one session inside its "f1SE" chunk, or with rewrite overwrites the
// values of the chunks already there (which must be exactly those an append writes).
void WriteSessionChunk(ISessionDescriptor* descriptor, chf::CChunkIterator* session, bool rewrite);

// Copies the stream from its start into the chunk in steps of 1024 blocks, polling for an
// abort after each. progress holds the value reported last: the copy raises it towards
// progress-on-entry + 100 x weight and reports every rise as phase 5. False when the stream
// cannot be rewound, fails, delivers other than its size, or the user aborted.
bool CopyStreamToChunk(IReadStream* stream, chf::IStream* chunk, std::uint64_t blockSize, std::int32_t& progress,
                       double weight, IStatusDevice* sd);

} // namespace orbx
