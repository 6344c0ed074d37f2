#include "video/CDVDVideoTSIFO.h"

#include "orbx/MessageId.h"
#include "orbx/IReadStream.h"
#include "video/DVDVideoDiagnostics.h"

namespace orbx {

// The video manager's information management table (VMGI_MAT) at the start of VIDEO_TS.IFO.
bool CDVDVideoFolderLayout::CDVDVideoTSIFO::Parse(IReadStream* stream)
{
    Sector bytes;
    if (!readHeader(stream, bytes))
        return false;
    tavu::ByteReader header(bytes, sizeof bytes);
    if (!checkTag(header, "DVDVIDEO-VMG") || !checkSizes(stream, header) || !readSetSizeAndMenuStart(header))
        return false;
    dvdVideoTrace(sink_, "vmg file size", setSize_);
    if (!readTitleSetStarts(stream, header))
        return false;
    parsed_ = true;
    return true;
}

bool CDVDVideoFolderLayout::CDVDVideoTSIFO::readTitleSetStarts(IReadStream* stream, tavu::ByteReader& header)
{
    // The stream stands at the end of the first sector, the table's sector counts from the
    // start of the file.
    const std::uint32_t tableSector = header.u32BEAt(kTitleSearchTableSector);
    dvdVideoTrace(sink_, "play map tapble location", tableSector);
    if (tableSector == 0 || !skipForward(stream, (std::uint64_t(tableSector) - 1) * kSectorSize))
        return fail(MessageId::DvdVideoIoError, "incorrect play map tapble location");
    std::uint8_t head[kTableHeadLength];
    if (!stream->ReadExact(head, kTableHeadLength))
        return fail(MessageId::DvdVideoIoError, "can not read play map table location");
    const std::uint32_t titles = tavu::ByteReader(head, sizeof head).u16BEAt(0);
    dvdVideoTrace(sink_, "count of playmaps", titles);
    std::vector<std::uint8_t> entries(titles * kTitleEntryLength);
    if (titles && !stream->ReadExact(entries.data(), static_cast<std::uint32_t>(entries.size())))
        return fail(MessageId::DvdVideoIoError, "can not read title play maps");
    stream->Rewind();

    const std::uint32_t titleSets = header.u16BEAt(kTitleSetCount);
    dvdVideoTrace(sink_, "title set count", titleSets);
    std::vector<std::int32_t> starts(titleSets, 0);
    tavu::ByteReader table(entries.data(), entries.size());
    for (std::uint32_t i = 0; i < titles; ++i) {
        tavu::ByteReader entry = table.sub(kTitleEntryLength);
        const std::uint32_t number = entry.u8At(kEntryTitleSet);
        const std::int32_t start = static_cast<std::int32_t>(entry.u32BEAt(kEntryTitleSetStart));
        dvdVideoTrace(sink_, "Titleinfo (number/loc)", number, start);
        // The title set number indexes the start list: one the header does not declare is
        // damage, not a title set to make room for.
        if (number == 0 || number > titleSets) {
            error_ = MessageId::DvdVideoSyntaxError;
            dvdVideoError(sink_, "title set number of title out of range (number/count)", number, titleSets);
            return false;
        }
        std::int32_t& kept = starts[number - 1];
        if (kept == 0 || start < kept)
            kept = start;
    }
    for (std::int32_t start : starts)
        if (start == 0)
            return fail(MessageId::DvdVideoIfoStartSectorZero, "start sector of titleset zero");
    titleSetStarts_ = std::move(starts);
    return true;
}

} // namespace orbx
