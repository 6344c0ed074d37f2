#pragma once
// The identity of a disc: its tracks (first block and data or audio), type name, end and
// finalized state, written as
//   discid:<type>.<track count>{.<start>.<D|A>}.<end>.<F|W>
// with every number in lower-case hexadecimal as an unsigned 32-bit value (-150 is
// ffffff6a). A later call parses such a text and tells whether the disc in a drive is still
// the one it names: type names compare exactly, tracks exactly, ends within 150 blocks.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orbx {

class ICDR;

class DiscId {
public:
    struct Track {
        std::int32_t start = 0;
        bool data = false;
        bool operator==(const Track&) const = default;
    };

    // Fills the record from the disc's tracks, its type object (GetDiscInfo kind 2; "UNKNOWN"
    // without one), its last session's end and its finalized state. The disc's own lock
    // is taken by each call.
    void Build(ICDR* disc);
    // The identity text of the record, also kept as the record's text.
    const std::string& Write();
    // Fills the record from an identity text; false, the record unspecified, when the text
    // is none. The prefix and the letters D, A, F and W ignore case; tokens after the state
    // are ignored.
    bool Parse(std::string_view text);
    // Whether the text names the disc of this record.
    bool Matches(std::string_view text) const;

    std::string text;
    std::vector<Track> tracks;
    std::string typeName;
    std::int32_t end = 0;
    bool finalized = false;
};

} // namespace orbx
