#include "driver/CueSheet.h"

#include <cstring>

#include "device/DriverCommand.h"

namespace {

constexpr std::int32_t kNoForm = -1;

// The data form of a track by its type and the sub-channel mode, kNoForm where none exists.
std::int32_t dataForm(const orbx::SessionTrackEntry& track, std::int32_t subChannelMode)
{
    if (subChannelMode < 0 || subChannelMode > 5)
        return kNoForm;
    // Columns: sub-channel mode 0 or 2, 1 or 3, 4, 5.
    static constexpr std::int32_t kColumn[6] = {0, 1, 0, 1, 2, 3};
    static constexpr std::int32_t kMode1[4] = {0x11, 0x1D, 0x10, 0x10};
    static constexpr std::int32_t kMode2Formless[4] = {0x31, 0x3D, 0x30, kNoForm};
    static constexpr std::int32_t kMode2Xa[4] = {0x21, 0x2D, 0x20, kNoForm};
    static constexpr std::int32_t kAudio[4] = {0x00, 0x0C, 0x00, kNoForm};
    const std::int32_t column = kColumn[subChannelMode];
    switch (track.trackMode) {
    case 1:
        return kMode1[column];
    case 2:
        if (track.sectorFormat == 9)
            return kMode2Formless[column];
        if (track.sectorFormat == 11 || track.sectorFormat == 13 || track.sectorFormat == 14)
            return kMode2Xa[column];
        return kNoForm;
    case 3:
        return kAudio[column];
    default:
        return kNoForm;
    }
}

// The lead-in and lead-out form of a track's type when the caller leaves it to the sheet.
std::uint8_t edgeForm(std::int32_t given, std::int32_t trackMode)
{
    if (given != 0xFF)
        return static_cast<std::uint8_t>(given);
    return trackMode == 1 ? 0x14 : trackMode == 2 ? 0x24 : 0x01;
}

class SheetWriter {
public:
    explicit SheetWriter(std::uint8_t* sheet) : sheet_(sheet) {}

    // False when the entry does not fit or its address lies before -150.
    bool add(std::uint8_t ctlAdr, std::uint8_t tno, std::uint8_t index, std::uint8_t form, std::int64_t lba)
    {
        const std::int64_t frames = lba + 150;
        if (size_ + 8 > kMaxCueSheetBytes || frames < 0 || frames >= 100LL * 60 * 75)
            return false;
        std::uint8_t* entry = sheet_ + size_;
        entry[0] = ctlAdr;
        entry[1] = tno;
        entry[2] = index;
        entry[3] = form;
        entry[4] = 0;
        entry[5] = static_cast<std::uint8_t>(frames / (60 * 75));
        entry[6] = static_cast<std::uint8_t>(frames / 75 % 60);
        entry[7] = static_cast<std::uint8_t>(frames % 75);
        size_ += 8;
        return true;
    }
    std::uint32_t size() const { return size_; }

private:
    std::uint8_t* sheet_;
    std::uint32_t size_ = 0;
};

} // namespace

std::uint32_t BuildCueSheet(MediaObject* object, std::int32_t subChannelMode, ICueLayoutSource& source,
                            std::uint8_t* sheet, bool noControl, std::int32_t leadInForm, std::int32_t leadOutForm)
{
    std::memset(sheet, 0, kMaxCueSheetBytes);
    const orbx::SessionLayout* layout = source.GetCueLayout();
    if (!layout || layout->trackCount <= 0)
        return 0;
    const auto count = static_cast<std::uint32_t>(layout->trackCount);
    const orbx::SessionTrackEntry& first = layout->track(0);
    const orbx::SessionTrackEntry& last = layout->track(count - 1);
    const auto edgeCtlAdr = static_cast<std::uint8_t>(noControl ? 0x01 : ((first.control & 0x0F) << 4) | 1);
    const bool firstSession = source.GetCueSessionNumber() == 1;

    SheetWriter writer(sheet);
    if (!writer.add(edgeCtlAdr, 0, 0, edgeForm(leadInForm, first.trackMode), -150))
        return 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const orbx::SessionTrackEntry& track = layout->track(i);
        const std::int32_t form = dataForm(track, subChannelMode);
        if (form == kNoForm)
            return 0;
        const auto ctlAdr = static_cast<std::uint8_t>(((track.control & 0x0F) << 4) | 1);
        const auto tno = static_cast<std::uint8_t>(track.number);
        const bool sessionStart = i == 0 && firstSession;
        if (track.pregap != 0 || sessionStart) {
            const std::int64_t pregapStart =
                sessionStart ? -150 : static_cast<std::int64_t>(track.start) - track.pregap;
            if (pregapStart < track.start &&
                !writer.add(ctlAdr, tno, 0, static_cast<std::uint8_t>(form), pregapStart))
                return 0;
        }
        if (!writer.add(ctlAdr, tno, 1, static_cast<std::uint8_t>(form), track.start))
            return 0;
    }
    if (!writer.add(edgeCtlAdr, 0xAA, 1, edgeForm(leadOutForm, last.trackMode),
                    static_cast<std::int64_t>(last.start) + last.length))
        return 0;

    DriverContext* context = object ? object->owner : nullptr;
    if (context)
        PostPlainMessage(context, FormatHexDump(context, sheet, writer.size(), 8));
    return writer.size();
}
