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

std::uint8_t ControlOf(std::int16_t mode) { return mode == 15 ? 0x01 : 0x41; }

// A mode without a data form of its own keeps the one of the track before it.
std::uint8_t DataFormOf(std::int16_t mode, std::uint8_t previous)
{
    switch (mode) {
    case 1: return 0x11;
    case 2:
    case 3: return 0x21;
    case 15: return 0x00;
    default: return previous;
    }
}

} // namespace

std::uint32_t BuildMmcCueSheet(const TrackList& tracks, std::uint8_t* sheet, const char* traceName,
                               const MmcCueSheetForm& form)
{
    const int n = tracks.count;
    if (n <= 0 || 2 * std::uint32_t(n) + 3 > kMmcCueSheetBytes / kEntryBytes)
        return 0;
    std::memset(sheet, 0, kMmcCueSheetBytes);
    const TrackEntry& first = tracks.entries[0];
    const std::uint8_t leadControl = ControlOf(first.mode);
    std::uint8_t* e = sheet;
    PutEntry(e, leadControl, 0, 0, 0x01, Msf{});
    e += kEntryBytes;
    std::uint8_t dataForm = DataFormOf(first.mode, 0);
    const std::uint8_t firstGapForm =
        form.generatedFirstPregap ? (first.mode == 1 ? 0x14 : 0x01) : dataForm;
    PutEntry(e, leadControl, static_cast<std::uint8_t>(first.number), 0, firstGapForm,
             LbaToMsf(MsfToLba(first.start) + 150 - MsfToBlocks(first.pregap)));
    e += kEntryBytes;
    dataForm = 0;
    for (int i = 0; i < n; ++i) {
        const TrackEntry& t = tracks.entries[i];
        const std::int32_t at = MsfToLba(t.start) + 150;
        const std::int32_t pregap = MsfToBlocks(t.pregap);
        const std::uint8_t control = ControlOf(t.mode);
        const std::uint8_t tno = static_cast<std::uint8_t>(t.number);
        dataForm = DataFormOf(t.mode, dataForm);
        if (i > 0 && pregap >= 1) {
            const Msf gap = LbaToMsf(at - pregap);
            PutEntry(e, control, tno, 0, dataForm, gap);
            DriveTrace(" %d %d:%d:%d\n", static_cast<int>((e - sheet) / kEntryBytes), gap.m, gap.s, gap.f);
            e += kEntryBytes;
        }
        PutEntry(e, control, tno, 1, dataForm, LbaToMsf(at));
        e += kEntryBytes;
    }
    const TrackEntry& last = tracks.entries[n - 1];
    PutEntry(e, leadControl, 0xAA, 0x01, 0x01, LbaToMsf(MsfToLba(last.start) + MsfToBlocks(last.length) + 150));
    e += kEntryBytes;
    const std::uint32_t entries = static_cast<std::uint32_t>((e - sheet) / kEntryBytes);

    DriveTrace("%s :: PrepareDAO\n", traceName);
    DriveTrace("CNT TNO IDX FRM SCM MIN SEC FRA LBA");
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::uint8_t* r = sheet + kEntryBytes * i;
        DriveTrace("%02x  %02x  %02x  %02x  %02x  %02x  %02x  %02x  %li", r[0], r[1], r[2], r[3], r[4], r[5], r[6],
                   r[7], static_cast<long>(MsfToLba(Msf(r[5], r[6], r[7]))));
    }
    return entries;
}
