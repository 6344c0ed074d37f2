#pragma once
// File Identifier Descriptors as the UDF writer makes them (ECMA-167 4/14.4), d-strings
// (ECMA-167 1/7.2.12, OSTA compressed Unicode) and the implementation entity (1/7.4).
//
// A FID is one buffer of 38 + L_IU + L_FI bytes rounded up to a multiple of 4: tag (0),
// version (16), characteristics (18), L_FI (19), ICB long_ad (20), L_IU (36), implementation
// use (38), identifier (38 + L_IU), zero padding.
#include <cstdint>
#include <vector>

namespace fs::udf {

using Fid = std::vector<std::uint8_t>;

inline constexpr std::uint64_t kNoField = ~std::uint64_t(0);
inline constexpr std::uint8_t kFidParent = 0x0B;  // existence-hidden, directory, parent
inline constexpr std::uint8_t kFidDirectory = 0x02;
inline constexpr std::uint8_t kFidFile = 0x00;

// Writes text (up to its terminator) as a d-string with compression 8 or 16 and answers its
// size. Without a field (kNoField) the size is that of a FID identifier (L_FI); a fixed field
// of L bytes holds at most L - 4 bytes of characters and records the bytes used in its last
// byte; an empty text leaves the field zero. out may be null: then nothing is written.
std::uint64_t EncodeDString(const wchar_t* text, int compression, std::uint8_t* out, std::uint64_t fieldLength);

// 38 + L_IU + L_FI rounded up to a multiple of 4; 0 when fewer than 38 bytes are there.
std::size_t FidSize(const std::uint8_t* fid, std::size_t available);

// A FID with the lengths set, padding zero and its tag started (identifier 257, the
// version and serial number, CRC length = size - 16); the caller fills the rest.
Fid NewFid(std::uint8_t identifierLength, std::uint16_t implementationUseLength, std::uint16_t descriptorVersion,
           std::uint16_t serialNumber);

struct FidIcb {
    std::uint64_t extentLength;  // the entry's block size
    std::uint32_t block;
    std::uint16_t partition;
    std::uint32_t uniqueId;      // low 32 bits
};
// A child's FID named by text; fs::CUnsupported when the identifier would pass 255 bytes.
Fid MakeChildFid(const wchar_t* name, int compression, std::uint8_t characteristics, const FidIcb& icb,
                 std::uint16_t descriptorVersion, std::uint16_t serialNumber);
// The parent entry: no identifier, characteristics 0x0B, version 1.
Fid MakeParentFid(const FidIcb& icb, std::uint16_t descriptorVersion, std::uint16_t serialNumber);

// The FID rebuilt with new identifier and implementation-use lengths (-1 keeps one); both
// parts keep their old bytes, new bytes are zero.
Fid ResizeFid(const Fid& fid, int identifierLength, int implementationUseLength);

// The child order: the parent entry first, then identifiers byte by byte (compression
// identifier first), a prefix before the longer name, equal names by version.
bool FidBefore(const Fid& a, const Fid& b);

// ECMA-167 1/7.4 regid of the implementation: flags 0, the text as 8-bit characters (at most
// 23), then OS class, OS identifier and two 16-bit values.
struct ImplementationEntity {
    const wchar_t* text;
    std::uint8_t osClass;
    std::uint8_t osIdentifier;
    std::uint16_t value1;
    std::uint16_t value2;
};
void WriteImplementationEntity(const ImplementationEntity& entity, std::uint8_t out[32]);

// Lays the FIDs of a directory into blocks so that none crosses a block end: a FID before one
// that would not fit, or would leave fewer than 32 minus its own L_IU bytes behind it, grows
// its implementation use to the block end (the implementation entity goes into the first 32
// bytes when it reaches 32). The last FID never grows. Answers the directory's data length.
std::uint64_t PackFids(std::vector<Fid>& fids, std::uint64_t blockSize, const ImplementationEntity& entity);

} // namespace fs::udf
