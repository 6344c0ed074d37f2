#pragma once
// The bytes of the library's own disc-image file (".vordisc"): a chunk file of type "vordisc"
// whose container stream may be cut into numbered part files. The body, in file order:
//
//     "VERS"  u32 version, u32 version (both the same; the reader looks at the second only)
//     "FLAG"  u32 image flag (mandatory)
//     ["BDID"] ["DCTP"] ["DCCT"]   UTF-16LE texts without terminator, only in this order
//     "fSES"  session form:  "SNUM", SNUM x "f1SE", SNUM x "DATA" (session 0 first)
//  or "fFGS"  fragment form: "SNUM", SNUM x "f1SE", then any number of "f1FG"
//                            ("DESC" then "DATA"); the first other chunk ends the list
//
//     "f1SE"  "SD", "LID", "LOD", "TNUM", then TNUM x "fTRK", each holding one "TPDR"
//
// Every number is little-endian; a u32 is read into and written from a signed 32-bit value
// of the image model. Chunks behind the ones listed are never looked at.
#include "format/ChunkId.h"
#include "tavu/ByteReader.h"

#include "chf/LittleEndian.h"

#include <cstdint>

namespace orbx::discimagefile {

inline constexpr char kFileTag[] = "vordisc";
inline constexpr char kFileExtension[] = ".vordisc";

inline constexpr std::uint32_t VERS = chunkId("VERS"), FLAG = chunkId("FLAG"), BDID = chunkId("BDID"),
                               DCTP = chunkId("DCTP"), DCCT = chunkId("DCCT"), fSES = chunkId("fSES"),
                               fFGS = chunkId("fFGS"), SNUM = chunkId("SNUM"), f1SE = chunkId("f1SE"),
                               DATA = chunkId("DATA"), f1FG = chunkId("f1FG"), DESC = chunkId("DESC"),
                               SD = chunkId("SD"), LID = chunkId("LID"), LOD = chunkId("LOD"),
                               TNUM = chunkId("TNUM"), fTRK = chunkId("fTRK"), TPDR = chunkId("TPDR");

// The version word, written twice into "VERS".
inline constexpr std::int32_t kVersionSessions = 1;   // a sessioned image, or one stored as one session
inline constexpr std::int32_t kVersionFragments = 2;  // a fragmented image in the fragment form
inline constexpr std::int32_t kVersionMultiPart = 3;  // either form, once the file spans part files
// A second version word above this (compared signed) is refused.
inline constexpr std::int32_t kMaxVersion = 3;

// Payload sizes of the fixed chunks.
inline constexpr std::uint32_t kVersPayload = 8;
inline constexpr std::uint32_t kU32Payload = 4;   // "FLAG", "SNUM", "TNUM"
inline constexpr std::uint32_t kPairPayload = 8;  // "SD", "LID", "LOD"
inline constexpr std::uint32_t kTrackPayload = 28;
inline constexpr std::uint32_t kFragmentPayload = 12;

// Every session of a fragment-form file has these; a reader refuses others.
inline constexpr std::int32_t kFragmentBlockSize = 2048;
inline constexpr std::int32_t kFragmentSessionKind = 4;

// A chunk header: the 4-byte id and the 64-bit payload size.
inline constexpr std::uint64_t kChunkHeader = 12;
// The bytes of a "f1SE" payload before its first "fTRK" ("SD", "LID", "LOD", "TNUM" with
// their headers), and the bytes of one "fTRK" with its "TPDR".
inline constexpr std::uint64_t kSessionFixedBytes = 3 * (kChunkHeader + kPairPayload) + kChunkHeader + kU32Payload;
inline constexpr std::uint64_t kTrackChunkBytes = kChunkHeader + kChunkHeader + kTrackPayload;
static_assert(kSessionFixedBytes == 76 && kTrackChunkBytes == 52);

// The most tracks a "f1SE" payload of this size can describe. A track count beyond it (or a
// negative one) is damage: it would size the session's layout record from outside input.
constexpr std::uint64_t maxTrackCount(std::uint64_t sessionPayload)
{
    return sessionPayload < kSessionFixedBytes ? 0 : (sessionPayload - kSessionFixedBytes) / kTrackChunkBytes;
}

// "SD", "LID" and "LOD": two u32.
//   "SD"  block size, session kind (the sector format of the session's data stream)
//   "LID" extra header word (lead-in info), session start (lead-in length)
//   "LOD" the lead-out pair (-2 and 0 from the library's descriptors; kept by nobody)
struct WordPair {
    std::int32_t first = 0;
    std::int32_t second = 0;

    void encode(unsigned char (&out)[kPairPayload]) const
    {
        chf::storeLE32(out, std::uint32_t(first));
        chf::storeLE32(out + 4, std::uint32_t(second));
    }
    static WordPair decode(tavu::ByteReader& in)
    {
        WordPair pair;
        pair.first = std::int32_t(in.readU32LE());
        pair.second = std::int32_t(in.readU32LE());
        return pair;
    }
};

// "TPDR": one track of a session, seven u32 in this order.
struct TrackRecord {
    std::int32_t number = 0;
    std::int32_t pregap = 0;
    std::int32_t start = 0;
    std::int32_t length = 0;
    std::int32_t mode = 0;          // 1 mode-1 data, 2 mode-2 data, 3 audio
    std::int32_t control = 0;       // 4 data, 0 audio
    std::int32_t sectorFormat = 0;  // 8 mode-1 2048 bytes, 13 mode-2 2336 bytes, ...

    void encode(unsigned char (&out)[kTrackPayload]) const
    {
        const std::int32_t words[] = {number, pregap, start, length, mode, control, sectorFormat};
        for (int i = 0; i < 7; ++i)
            chf::storeLE32(out + 4 * i, std::uint32_t(words[i]));
    }
    static TrackRecord decode(tavu::ByteReader& in)
    {
        TrackRecord track;
        for (std::int32_t* word : {&track.number, &track.pregap, &track.start, &track.length, &track.mode,
                                   &track.control, &track.sectorFormat})
            *word = std::int32_t(in.readU32LE());
        return track;
    }
};

// "DESC": the fragment's first block address (i64) and its kind bits (u32; bit 2: no
// verifier).
struct FragmentRecord {
    std::int64_t start = 0;
    std::int32_t kind = 0;

    void encode(unsigned char (&out)[kFragmentPayload]) const
    {
        chf::storeLE64(out, start);
        chf::storeLE32(out + 8, std::uint32_t(kind));
    }
    static FragmentRecord decode(tavu::ByteReader& in)
    {
        FragmentRecord fragment;
        fragment.start = std::int64_t(in.readU64LE());
        fragment.kind = std::int32_t(in.readU32LE());
        return fragment;
    }
};

} // namespace orbx::discimagefile
