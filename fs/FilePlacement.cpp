/*
 * Gives the files of one directory their sectors and tells each file and every hierarchy of the
 * volume where they went. Folder name, presets, volume flags and the state of the DVD-video layout
 * choose between placing files one by one and placing them as a sorted run from a common base. The
 * volume's sector space allocator is the shared state: each placement takes room that later ones
 * must work around. A failure stops the work at once, and what was placed before it stays
 * allocated and reported.
 */
#include "fs/FilePlacement.h"

#include "orbx/IEnum.h"
#include "orbx/IString.h"
#include "fs/CISODirectory.h"
#include "fs/CISODirectoryHierachy.h"
#include "fs/CISOFile.h"
#include "fs/CISOVolume.h"
#include "fs/CSectorSpaceAllocator.h"
#include "fs/ISORecords.h"
#include "fs/IDVDVideoFolderLayout.h"

#include "core/Win32.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace orbx {

namespace {

constexpr std::int32_t kNotEnoughSpace = -107;
// Above every real key, so unrecognised names sort last: title set 99 ends at 20 * 99 + 21 = 2001.
constexpr std::int32_t kUnclassified = 0x100000;
constexpr std::uint32_t kIgnorePresets = 1;
constexpr std::int32_t kSeverityError = 1, kSeverityWarning = 4;

struct Placement {
    Ref<CISOFile> file;
    std::int32_t key = kUnclassified;
    // Sectors from the base of the run. 0 means the first room found from the base on; other
    // values are binding.
    std::int32_t offset = 0;
    std::int32_t titleSet = 0;
    std::int32_t part = 0;
    DVDVideoFileKind kind = DVDVideoFileKind::IFO;
};

// Folds only ASCII letters, so the result does not depend on a locale. Both strings must end
// together: "video_ts" matches "VIDEO_TS", "VIDEO_TS2" does not.
bool equalsIgnoringCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        const auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; };
        if (up(a[i]) != up(b[i]))
            return false;
    }
    return i == a.size() && b[i] == 0;
}

std::string narrowName(CISONode* node)
{
    Ref<IString> name = Ref<IString>::adopt(node->GetName());
    return name && name->GetA() ? std::string(name->GetA()) : std::string();
}

std::vector<Ref<CISOFile>> filesOf(CISODirectory* directory)
{
    std::vector<Ref<CISOFile>> files;
    Ref<IEnum> e = Ref<IEnum>::adopt(directory->directoryFace()->EnumChildren(2));
    while (e && e->HasMore()) {
        Ref<IInterface> child = Ref<IInterface>::adopt(e->Next(iid::Node));
        if (CISOFile* f = FileOf(child.get()))
            files.emplace_back(f);
    }
    return files;
}

void reportLocation(CISOVolume* volume, CISOFile* file, std::int32_t sector)
{
    file->SetLocation(sector);
    for (std::size_t i = 0; i < volume->GetHierarchyCount(); ++i)
        volume->GetHierarchy(i)->SetFileLocation(file, std::uint32_t(sector));
}

// First fit, from the data start when the volume carries UDF.
bool allocatePlain(CISOVolume* volume, CISOFile* file, std::int32_t& sector)
{
    // The stream is the allocator's key for the data, so the lookup must come before any
    // allocation; otherwise a copy would take sectors of its own.
    Ref<IReadStream> data = Ref<IReadStream>::adopt(file->GetDataStream());
    CSectorSpaceAllocator* space = volume->GetAllocator();
    // A copy's data is the original's: written once, both records point at it.
    if (space->FindItem(data.get(), sector))
        return true;
    bool placed;
    if (volume->GetFlags() & fsflags::AnyUdf) {
        // sector works both ways: the search start goes in, the place found comes out.
        sector = std::int32_t(volume->GetBaseSector() + volume->GetStartSector());
        placed = space->AllocateAfter(data.get(), sector, CSectorSpaceAllocator::FileData);
    } else {
        sector = -1;
        placed = space->Allocate(data.get(), sector, CSectorSpaceAllocator::FileData);
    }
    if (!placed)
        volume->ReportError(kNotEnoughSpace, kSeverityError);
    return placed;
}

bool placePlainly(CISOVolume* volume, CISODirectory* directory, std::uint32_t flags)
{
    const std::vector<Ref<CISOFile>> files = filesOf(directory);
    for (const Ref<CISOFile>& f : files) {
        std::int32_t sector = f->GetPresetSector();
        // A preset of 0 or more is taken as it stands and only reported; nothing is allocated for
        // it here.
        if ((flags & kIgnorePresets) || sector < 0) {
            if (!allocatePlain(volume, f.get(), sector))
                return false;
        }
        reportLocation(volume, f.get(), sector);
    }
    volume->AdvanceProgress(std::int32_t(files.size()));
    return true;
}

bool placeContiguously(CISOVolume* volume, const std::vector<Placement>& records, std::uint64_t total)
{
    CSectorSpaceAllocator* space = volume->GetAllocator();
    std::int32_t base = std::int32_t(volume->GetStartSector());
    // Takes the first free extent that holds the whole run; a negative length counts as large
    // enough. With total 500 and extents of 100 at 20 and 800 at 300, base becomes 300. If none
    // fits, base stays at the start sector and the allocations below decide.
    for (std::int32_t i = 0; i < space->GetFreeExtentCount(); ++i) {
        const std::int32_t length = space->GetFreeExtentLength(i);
        if (length < 0 || std::uint64_t(length) >= total) {
            base = space->GetFreeExtentStart(i);
            break;
        }
    }
    for (const Placement& r : records) {
        std::int32_t sector = base + r.offset;
        Ref<IReadStream> data = Ref<IReadStream>::adopt(r.file->GetDataStream());
        bool placed = true;
        // The file is still reported at base + offset, so its records get a location although
        // nothing is allocated.
        if (r.file->GetSize() == 0) {
            // An empty file takes no sector.
        } else if (r.offset == 0) {
            sector = base;
            placed = space->AllocateAfter(data.get(), sector, CSectorSpaceAllocator::FileData);
        } else {
            // The layout's distances must hold exactly: base 300 and offset 16 demand sector 316,
            // and no other place is tried.
            placed = space->AllocateAt(data.get(), sector, CSectorSpaceAllocator::FileData);
        }
        if (!placed) {
            volume->ReportError(kNotEnoughSpace, kSeverityError);
            return false;
        }
        reportLocation(volume, r.file.get(), sector);
    }
    return true;
}

} // namespace

std::int32_t DVDVideoOrderKey(const char* name)
{
    DVDVideoFileKind kind = DVDVideoFileKind::IFO;
    std::int32_t titleSet = 0, part = 0;
    if (!ClassifyDVDVideoFileName(name, &kind, &titleSet, &part))
        return kUnclassified;
    // For title set 3 the keys below run from 70 (IFO) over 71 to 80 (VOB parts 0 to 9) to 81
    // (BUP); title set 4 starts at 90, so sets never interleave.
    if (titleSet == 0)
        return std::int32_t(kind);
    switch (kind) {
    case DVDVideoFileKind::IFO:
        return 20 * titleSet + 10;
    case DVDVideoFileKind::VOB:
        return 20 * titleSet + 11 + part;
    case DVDVideoFileKind::BUP:
        return 20 * titleSet + 21;
    }
    return kUnclassified;
}

bool PlaceDirectoryFiles(CISOVolume* volume, CISODirectory* directory, std::uint32_t flags)
{
    const std::string name = narrowName(directory);
    const bool videoTS = equalsIgnoringCase(name, "VIDEO_TS");
    const bool rootLevel = videoTS && !directory->IsRoot() && directory->GetParentDirectory() == volume->GetRootNode();
    if (!videoTS && !equalsIgnoringCase(name, "AUDIO_TS"))
        return placePlainly(volume, directory, flags);

    std::vector<Placement> records;
    std::uint64_t total = 0;
    for (const Ref<CISOFile>& f : filesOf(directory)) {
        // Rounds up to whole sectors: with 2048-byte blocks 2049 bytes count as 2, an empty file
        // as 0.
        total += (f->GetSize() + kIsoBlockSize - 1) / kIsoBlockSize;
        // A single preset sends the whole folder the plain way. Nothing has been allocated yet, so
        // the switch leaves nothing behind.
        if (!(flags & kIgnorePresets) && f->GetPresetSector() >= 0)
            return placePlainly(volume, directory, flags);
        Placement r;
        r.file = f;
        const std::string fileName = narrowName(f.get());
        ClassifyDVDVideoFileName(fileName.c_str(), &r.kind, &r.titleSet, &r.part);
        r.key = DVDVideoOrderKey(fileName.c_str());
        records.push_back(std::move(r));
    }
    // Stable, because unrecognised files share one key and should keep their directory order.
    std::stable_sort(records.begin(), records.end(), [](const Placement& a, const Placement& b) { return a.key < b.key; });

    if (!((volume->GetFlags() & 0x4000) && rootLevel))
        return placeContiguously(volume, records, total);

    IDVDVideoFolderLayout* layout = volume->GetDVDVideoFolderLayout();
    if (!layout)
        return placeContiguously(volume, records, total);
    layout->CalculateLayout();
    const DVDVideoLayoutState state = layout->GetState();
    // Ends the placement before any sector is taken. The layout's own error is read first, because
    // GetTitleSetCount runs the completeness check again, which sets that error anew.
    if (state == DVDVideoLayoutState::Incomplete) {
        std::int32_t id = layout->GetError();
        if (id == 0)
            for (std::int32_t ts = 0; ts <= layout->GetTitleSetCount(); ++ts)
                if (const std::int32_t e = layout->GetIFOError(ts))
                    id = e;
        volume->ReportError(id, kSeverityError);
        return false;
    }
    // Only a warning: the files are placed one by one, still in DVD order but without binding
    // distances.
    if (state == DVDVideoLayoutState::Invalid) {
        volume->ReportError(layout->GetError(), kSeverityWarning);
        for (const Placement& r : records) {
            std::int32_t sector = r.file->GetPresetSector();
            if ((flags & kIgnorePresets) || sector < 0) {
                if (!allocatePlain(volume, r.file.get(), sector))
                    return false;
            }
            reportLocation(volume, r.file.get(), sector);
        }
        return true;
    }
    // The layout's size includes the gaps between files, so the free extent must be sought with it
    // rather than with the sum of the file sizes.
    total = std::uint64_t(std::max(layout->GetLayoutSize(), 0));
    for (Placement& r : records) {
        // A file the layout does not place answers -1, which becomes 0 and so asks for the first
        // room from the base.
        r.offset = std::max(layout->GetFileSector(r.kind, r.titleSet, r.part), 0);
        char line[300];
        std::snprintf(line, sizeof line, "%s %d\n", narrowName(r.file.get()).c_str(), r.offset);
        OutputDebugStringA(line);
    }
    return placeContiguously(volume, records, total);
}

} // namespace orbx
