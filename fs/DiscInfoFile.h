#pragma once
// The disc-information file that the library leaves on the data discs it writes: per
// session where its ISO 9660 descriptor copy, its UDF main sequence and the information file
// that described the disc before it lie. A chunk file of type "VOR--DIF"; its own sector is
// published as the maker tag VOR-DIF<hex>- in the volume's descriptors.
#include <cstdint>
#include <vector>

namespace orbx {

class IFilesystemDiscInfo;
class IManager;
class IReadStream;

// 0 in any field means none.
struct DiscInfoSession {
    std::int64_t isoDescriptorPosition = 0;
    std::int64_t udfSequenceLocation = 0;
    std::int64_t infoFilePosition = 0;
    bool operator==(const DiscInfoSession&) const = default;
};

// The file over a memory block that the stream frees; null when memory runs out.
IReadStream* WriteDiscInfoFile(IManager* manager, const std::vector<DiscInfoSession>& sessions);
// Appends the file's sessions to the list. False, the list unchanged, for a stream that is
// no disc-information file, one of a later format or a damaged one.
bool ReadDiscInfoFile(std::vector<DiscInfoSession>& sessions, IReadStream* stream);
// The sessions of the disc a build continues: those of its disc-information file (the last
// one given the file's own block when it has none), else one made of the disc's main
// sequence and disc-information locations.
std::vector<DiscInfoSession> CollectDiscInfoSessions(IFilesystemDiscInfo* info);
// The maker tag for sector, with its terminator; false when out cannot hold it.
bool FormatDifLocation(char* out, std::int32_t outSize, std::uint64_t sector);
// The sector a maker tag names; 0 without the prefix, the key or hexadecimal digits.
std::uint64_t ParseDifLocation(const char* text);

} // namespace orbx
