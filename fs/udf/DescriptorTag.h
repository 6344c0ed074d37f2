#pragma once
// The descriptor tag of ECMA-167 3/7.2 and the CRC that guards each descriptor.
//
// Tag layout (16 bytes, little-endian): u16 identifier (0), u16 version (2), u8 checksum (4),
// u8 reserved (5), u16 serial number (6), u16 CRC (8), u16 CRC length (10), u32 location (12).
// The CRC covers the CRC-length bytes that follow the tag.
#include <cstdint>

namespace fs::udf {

namespace tag_id {
inline constexpr std::uint16_t PrimaryVolume = 1;
inline constexpr std::uint16_t AnchorVolumePointer = 2;
inline constexpr std::uint16_t VolumePointer = 3;
inline constexpr std::uint16_t ImplementationUseVolume = 4;
inline constexpr std::uint16_t Partition = 5;
inline constexpr std::uint16_t LogicalVolume = 6;
inline constexpr std::uint16_t UnallocatedSpace = 7;
inline constexpr std::uint16_t Terminating = 8;
inline constexpr std::uint16_t LogicalVolumeIntegrity = 9;
} // namespace tag_id

inline constexpr std::int32_t kTagSize = 16;

// The CRC-16 of ECMA-167 (CRC-ITU-T: polynomial 0x1021, initial value 0, most significant bit
// first, no final inversion); 0 for a length below 1.
std::uint32_t CalcDescriptorCrc(const std::uint8_t* data, std::int32_t length);

// The checksum over bytes 0-3 and 5-15 matches byte 4, the CRC length and the tag fit into
// the bytes available, and the CRC over them matches. Identifier and location are the
// caller's to compare.
bool CheckDescriptorTag(const std::uint8_t* tag, std::int32_t available);

// The identifier of the tag at the start of the bytes; 0 when fewer than two bytes are there.
std::uint16_t GetTagIdentifier(const std::uint8_t* tag, std::int32_t available);

// The descriptor after this one in a volume descriptor sequence that ends at end: one block
// on for the identifiers 1 to 7 and 9, none (null) for every other identifier (8 ends the
// sequence) and when no whole block is left before end.
const std::uint8_t* GetNextDescriptor(const std::uint8_t* descriptor, const std::uint8_t* end,
                                      std::uint64_t blockSize);

} // namespace fs::udf
