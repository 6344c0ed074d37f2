#pragma once
// Loads the library's own disc-image file (".vordisc"), and opens its part stream for the
// reader and the writer.
#include <cstdint>

namespace chf {
class CChunkIterator;
}

namespace orbx {

class CMultiPartWinFileStream;
class CSessionDesc_Impl;
class IInterface;
class IReadStream;
class IStatusDevice;
class IString;

// Whether the file itself (its part 0) opens and carries the "vordisc" tag. Reports nothing;
// the body is not checked.
bool ProbeOrbxDiscImage(IString* fileName);

// The image of the file with one reference, the caller's: a sessioned image for the session
// form, a fragmented one otherwise. Null when the file breaks the format (no message, the
// last error untouched) or cannot be read (-19 naming the file, sent and left as last error).
// A null status means the default status device.
IInterface* ReadOrbxDiscImage(IString* fileName, IStatusDevice* status);

// The file's part stream with one reference, or null after -19 naming the file was reported.
// The part size is the largest file the file's volume allows (or the one set through
// OverrideDiscImagePartSize); it is stored through maxPartSize when that is given.
//
// For reading the existing parts are opened. For writing the parts are created under the
// file's temporary name beside it and the file itself is not touched: a save that succeeds
// releases the stream and calls CommitDiscImageParts, one that fails DiscardDiscImageParts.
CMultiPartWinFileStream* OpenDiscImagePartStream(IString* fileName, bool forWriting, IStatusDevice* status,
                                                 std::uint64_t* maxPartSize);

// Puts the partCount parts written under the file's temporary name in the place of the file
// and its parts, and deletes old parts beyond them. False after -19 naming the file was
// reported, with the temporary parts deleted.
bool CommitDiscImageParts(IString* fileName, std::uint32_t partCount, IStatusDevice* status);
// Deletes the parts written under the file's temporary name; the file stays as it was.
void DiscardDiscImageParts(IString* fileName);

// The part size every later OpenDiscImagePartStream uses instead of the volume's; 0 goes back
// to the volume's. Answers the previous override. For tests that need parts without
// writing gigabytes.
std::uint64_t OverrideDiscImagePartSize(std::uint64_t partSize);

// A read stream over the bytes [offset, offset + length) of the part stream, one file-range
// stream per part it touches, concatenated; null when the range passes the end of the
// stream or a part cannot be opened.
IReadStream* OpenPartRangeStream(CMultiPartWinFileStream* stream, std::uint64_t offset, std::uint64_t length,
                                 IStatusDevice* status);

// Fills the descriptor from the chunks of one "f1SE" (the iterator over its payload). Throws
// formatexception when a chunk is missing or out of order, or when the track count is
// negative or more than the payload can hold.
void ReadSessionChunk(CSessionDesc_Impl* descriptor, chf::CChunkIterator* it);

// When the iterator's current chunk has the id: reads it, moves on and answers true;
// otherwise false with the iterator and the out value untouched.
bool ReadU32Chunk(chf::CChunkIterator* it, std::uint32_t id, std::int32_t* value);
// The same for a UTF-16LE text; *text receives a new string with one reference.
bool ReadTextChunk(chf::CChunkIterator* it, std::uint32_t id, IString** text);

} // namespace orbx
