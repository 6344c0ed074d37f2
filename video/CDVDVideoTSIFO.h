#pragma once
// The header of VIDEO_TS.IFO, the video manager's: besides the common fields, the start of
// every title set, taken from its title search table.
#include "video/CDVDIFO.h"

#include <vector>

namespace orbx {

class CDVDVideoFolderLayout::CDVDVideoTSIFO final : public CDVDIFO {
public:
    using CDVDIFO::CDVDIFO;

    // Leaves the stream rewound once the title search table is read.
    bool Parse(IReadStream* stream) override;

    // Entry i: the first sector of title set i + 1, relative to VIDEO_TS.IFO's; one entry
    // per title set the header declares.
    const std::vector<std::int32_t>& GetTitleSetStarts() const { return titleSetStarts_; }

private:
    static constexpr std::size_t kTitleSetCount = 0x3E;
    // In sectors from the start of the IFO.
    static constexpr std::size_t kTitleSearchTableSector = 0xC4;
    // The title search table (TT_SRPT): a title count in an 8-byte head, then per title 12
    // bytes with its title set number (1-based) and the start sector of that title set.
    static constexpr std::uint32_t kTableHeadLength = 8;
    static constexpr std::uint32_t kTitleEntryLength = 12;
    static constexpr std::size_t kEntryTitleSet = 6;
    static constexpr std::size_t kEntryTitleSetStart = 8;

    bool readTitleSetStarts(IReadStream* stream, tavu::ByteReader& header);

    std::vector<std::int32_t> titleSetStarts_;
};

} // namespace orbx
