#pragma once
// What the folder layout keeps of one IFO file: the header fields that fix where the files of
// its set lie, the sizes of the set's VOB files and whether its BUP file is there. The two
// kinds of header, the video manager's (VIDEO_TS.IFO) and a title set's (VTS_nn_0.IFO),
// derive from it.
#include "video/CDVDVideoFolderLayout.h"

#include "tavu/ByteReader.h"

#include <cstdint>
#include <vector>

namespace orbx {

class CDVDVideoFolderLayout::CDVDIFO {
public:
    static constexpr std::uint32_t kSectorSize = 2048;

    explicit CDVDIFO(IDVDVideoDiagnosticSink* sink) : sink_(sink) {}
    virtual ~CDVDIFO() = default;
    CDVDIFO(const CDVDIFO&) = delete;
    CDVDIFO& operator=(const CDVDIFO&) = delete;

    // Reads the header from the stream's position, which is taken to be its start; false
    // with GetError set to the message id of the first check that failed. Only the first
    // sector is read, and the rest of the file only as far as its padding must be zeros.
    virtual bool Parse(IReadStream* stream) = 0;
    virtual void SetBUPPresent() { bupPresent_ = true; }
    virtual void ClearBUPPresent() { bupPresent_ = false; }
    virtual bool HasBUP() const { return bupPresent_; }

    // Forgets the parsed header, the BUP and the menu VOB (the header's own start values
    // stay until the next parse).
    void Clear();
    void SetMenuVOB(std::int32_t sectors);
    void ClearMenuVOB();
    // Title VOB part >= 1; a size of 0 removes it. The list never ends in a zero entry.
    void SetTitleVOB(std::int32_t part, std::int32_t sectors);
    void SetSink(IDVDVideoDiagnosticSink* sink) { sink_ = sink; }

    bool IsParsed() const { return parsed_; }
    std::int32_t GetError() const { return error_; }
    // The file's length in sectors, rounded up.
    std::int32_t GetStreamSectors() const { return streamSectors_; }
    // The IFO's length by its header.
    std::int32_t GetStructureSectors() const { return structureSectors_; }
    // The sectors of the whole set (IFO, VOBs, BUP) by the header.
    std::int32_t GetSetSize() const { return setSize_; }
    // Relative to the set's first sector; 0 when the header gives none.
    std::int32_t GetMenuVOBStart() const { return menuVOBStart_; }
    bool HasMenuVOB() const { return menuVOBPresent_; }
    std::int32_t GetMenuVOBSectors() const { return menuVOBSectors_; }
    // Entry p - 1 for title VOB p.
    const std::vector<std::int32_t>& GetTitleVOBSectors() const { return titleVOBSectors_; }

    // Whether every byte from structureSectors sectors on up to the end of the stream is
    // zero (true when the stream is not that long). Reads in pieces of at most 64 KiB and
    // puts the stream back at its position.
    static bool HasZeroPadding(IReadStream* stream, std::int32_t structureSectors);

protected:
    // Fields of both headers, big-endian, within the first sector.
    static constexpr std::size_t kTagLength = 12;
    static constexpr std::size_t kLastSectorOfSet = 0x0C;
    static constexpr std::size_t kLastSectorOfIFO = 0x1C;
    static constexpr std::size_t kMenuVOBStart = 0xC0;
    // No IFO of either kind comes near this many sectors; a header that claims more is
    // refused before its file is measured.
    static constexpr std::uint32_t kMaxStructureSectors = 300;

    using Sector = std::uint8_t[kSectorSize];

    // Starts a parse: the flags cleared, the first sector read. Each step below returns
    // false with the error set.
    bool readHeader(IReadStream* stream, Sector& header);
    bool checkTag(tavu::ByteReader& header, const char* tag);
    // The IFO's length by its header against the stream's, its padding checked.
    bool checkSizes(IReadStream* stream, tavu::ByteReader& header);
    // The set's size and the menu VOB's start, which lies after the IFO inside the set.
    bool readSetSizeAndMenuStart(tavu::ByteReader& header);
    bool fail(std::int32_t error, const char* text);
    // Forward by n bytes, in steps the stream's 32-bit Skip can take.
    static bool skipForward(IReadStream* stream, std::uint64_t n);

    IDVDVideoDiagnosticSink* sink_;

    std::int32_t streamSectors_ = 0;
    std::int32_t structureSectors_ = 0;
    std::int32_t menuVOBSectors_ = 0;
    bool menuVOBPresent_ = false;
    std::vector<std::int32_t> titleVOBSectors_;
    bool parsed_ = false;
    bool bupPresent_ = false;
    std::int32_t error_ = 0;
    std::int32_t setSize_ = 0;
    std::int32_t menuVOBStart_ = 0;
};

} // namespace orbx
