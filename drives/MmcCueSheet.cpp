#include "drives/MmcCueSheet.h"

#include <cstring>

#include "driver/DriveTrace.h"
#include "drives/MsfAddress.h"
#include "drives/TrackList.h"

namespace {

constexpr std::uint32_t kEntryBytes = 8;

void PutEntry(std::uint8_t* e, std::uint8_t control, std::uint8_t tno, std::uint8_t index, std::uint8_t form,
              const Msf& at)
{
    e[0] = control;
    e[1] = tno;
    e[2] = index;
    e[3] = form;
    e[4] = 0;
    e[5] = at.m;
    e[6] = at.s;
    e[7] = at.f;
}

struct EntryBytes {
    std::uint8_t control, form;
};

// The control byte and the data form of the blocks the host sends for a track; a mode without
// a form of its own keeps the previous track's form as a data track, or gets zeros in the blank
// form.
EntryBytes HostBytesOf(std::int16_t mode, std::uint8_t previousForm, bool unknownBlank)
{
    switch (mode) {
    case 1: return {0x41, 0x11};
    case 2:
    case 3: return {0x41, 0x21};
    case 15: return {0x01, 0x00};
    default: return unknownBlank ? EntryBytes{0, 0} : EntryBytes{0x41, previousForm};
    }
}

// The data form of a first pregap the drive generates.
std::uint8_t GeneratedFormOf(std::int16_t mode, bool byMode)
{
    if (!byMode)
        return mode == 1 ? 0x14 : 0x01;
    switch (mode) {
    case 1: return 0x14;
    case 2:
    case 3: return 0x24;
    case 15: return 0x01;
    default: return 0;
    }
}

} // namespace

std::uint32_t BuildMmcCueSheet(const TrackList& tracks, std::uint8_t* sheet, const char* traceName,
                               const MmcCueSheetForm& form)
{
    const int n = tracks.count;
    // At most a lead-in, the first track's index 0 and 1, two entries for each later track and
    // the lead-out.
    if (n <= 0 || 2 * std::uint32_t(n) + 2 > kMmcCueSheetBytes / kEntryBytes)
        return 0;
    std::memset(sheet, 0, kMmcCueSheetBytes);
    const TrackEntry& first = tracks.entries[0];
    const bool blank = form.unknownModeBlank;
    const EntryBytes firstBytes = HostBytesOf(first.mode, 0, blank);
    const std::uint8_t leadControl = form.audioLeadIn || first.mode == 15 ? 0x01 : 0x41;
    std::uint8_t* e = sheet;
    PutEntry(e, leadControl, 0, 0, 0x01, Msf{});
    e += kEntryBytes;
    const bool generated = form.generatedFirstPregap || form.generatedFirstPregapByMode;
    const std::uint8_t firstGapForm =
        generated ? GeneratedFormOf(first.mode, form.generatedFirstPregapByMode) : firstBytes.form;
    std::uint8_t firstGapControl = leadControl;
    if (form.firstPregapOwnControl)
        firstGapControl = first.mode >= 1 && first.mode <= 3 ? 0x41 : first.mode == 15 ? 0x01 : 0;
    PutEntry(e, firstGapControl, static_cast<std::uint8_t>(first.number), 0, firstGapForm,
             LbaToMsf(MsfToLba(first.start) + 150 - MsfToBlocks(first.pregap)));
    e += kEntryBytes;
    std::uint8_t dataForm = 0;
    for (int i = 0; i < n; ++i) {
        const TrackEntry& t = tracks.entries[i];
        const std::int32_t at = MsfToLba(t.start) + 150;
        const std::int32_t pregap = MsfToBlocks(t.pregap);
        const EntryBytes bytes = HostBytesOf(t.mode, dataForm, blank);
        dataForm = bytes.form;
        const std::uint8_t tno = static_cast<std::uint8_t>(t.number);
        if (i > 0 && pregap >= 1) {
            const Msf gap = LbaToMsf(at - pregap);
            PutEntry(e, bytes.control, tno, 0, bytes.form, gap);
            DriveTrace(" %d %d:%d:%d\n", static_cast<int>((e - sheet) / kEntryBytes), gap.m, gap.s, gap.f);
            e += kEntryBytes;
        }
        PutEntry(e, bytes.control, tno, 1, bytes.form, LbaToMsf(at));
        e += kEntryBytes;
    }
    const TrackEntry& last = tracks.entries[n - 1];
    PutEntry(e, leadControl, 0xAA, 0x01, 0x01, LbaToMsf(MsfToLba(last.start) + MsfToBlocks(last.length) + 150));
    e += kEntryBytes;
    const std::uint32_t entries = static_cast<std::uint32_t>((e - sheet) / kEntryBytes);

    DriveTrace("%s%s", traceName, form.heading);
    DriveTrace("CNT TNO IDX FRM SCM MIN SEC FRA LBA");
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::uint8_t* r = sheet + kEntryBytes * i;
        DriveTrace("%02x  %02x  %02x  %02x  %02x  %02x  %02x  %02x  %li", r[0], r[1], r[2], r[3], r[4], r[5], r[6],
                   r[7], static_cast<long>(MsfToLba(Msf(r[5], r[6], r[7]))));
    }
    return entries;
}
