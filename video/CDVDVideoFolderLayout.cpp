#include "video/CDVDVideoFolderLayout.h"

#include "orbx/MessageId.h"
#include "video/CDVDVTSIFO.h"
#include "video/CDVDVideoTSIFO.h"
#include "video/DVDVideoDiagnostics.h"

#include <limits>

namespace orbx {

namespace {

// VIDEO_TS.BUP must not begin within the first 32 KiB of the folder's area.
constexpr std::int64_t kMinBUPStart = 16;
constexpr std::int32_t kLastPart = 9;

} // namespace

std::unique_ptr<IDVDVideoFolderLayout> CreateDVDVideoFolderLayout()
{
    return std::make_unique<CDVDVideoFolderLayout>();
}

CDVDVideoFolderLayout::CDVDVideoFolderLayout() : videoTS_(std::make_unique<CDVDVideoTSIFO>(nullptr)) {}

CDVDVideoFolderLayout::~CDVDVideoFolderLayout() = default;

void CDVDVideoFolderLayout::SetDiagnosticSink(IDVDVideoDiagnosticSink* sink)
{
    sink_ = sink;
    videoTS_->SetSink(sink);
    for (auto& titleSet : titleSets_)
        titleSet->SetSink(sink);
}

CDVDVideoFolderLayout::CDVDVTSIFO* CDVDVideoFolderLayout::titleSetEntry(std::int32_t titleSet)
{
    if (titleSet < 1)
        return nullptr;
    const std::size_t index = static_cast<std::size_t>(titleSet) - 1;
    if (titleSets_.size() == index)
        titleSets_.push_back(std::make_unique<CDVDVTSIFO>(sink_));
    return index < titleSets_.size() ? titleSets_[index].get() : nullptr;
}

CDVDVideoFolderLayout::CDVDVTSIFO* CDVDVideoFolderLayout::requireTitleSetEntry(std::int32_t titleSet)
{
    CDVDVTSIFO* entry = titleSetEntry(titleSet);
    if (!entry) {
        error_ = MessageId::DvdVideoNotComplete;
        state_ = DVDVideoLayoutState::Incomplete;
        dvdVideoError(sink_, "invalid titleset size", static_cast<std::int64_t>(titleSets_.size()),
                      std::int64_t(titleSet) - 1);
    }
    return entry;
}

CDVDVideoFolderLayout::CDVDIFO* CDVDVideoFolderLayout::existingIFO(std::int32_t titleSet) const
{
    if (titleSet == 0)
        return videoTS_.get();
    if (titleSet < 1 || static_cast<std::size_t>(titleSet) > titleSets_.size())
        return nullptr;
    return titleSets_[static_cast<std::size_t>(titleSet) - 1].get();
}

bool CDVDVideoFolderLayout::AddIFO(std::int32_t titleSet, IReadStream* stream)
{
    if (titleSet == 0)
        return videoTS_->Parse(stream);
    CDVDVTSIFO* entry = requireTitleSetEntry(titleSet);
    return entry && entry->Parse(stream);
}

void CDVDVideoFolderLayout::RemoveIFO(std::int32_t titleSet)
{
    if (CDVDIFO* ifo = existingIFO(titleSet))
        ifo->Clear();
}

bool CDVDVideoFolderLayout::AddBUP(std::int32_t titleSet)
{
    CDVDIFO* ifo = titleSet == 0 ? static_cast<CDVDIFO*>(videoTS_.get()) : requireTitleSetEntry(titleSet);
    if (ifo)
        ifo->SetBUPPresent();
    return ifo != nullptr;
}

bool CDVDVideoFolderLayout::RemoveBUP(std::int32_t titleSet)
{
    CDVDIFO* ifo = titleSet == 0 ? static_cast<CDVDIFO*>(videoTS_.get()) : requireTitleSetEntry(titleSet);
    if (ifo)
        ifo->ClearBUPPresent();
    return ifo != nullptr;
}

void CDVDVideoFolderLayout::AddVOB(std::int32_t titleSet, std::int32_t part, std::int32_t sectors)
{
    if (titleSet == 0) {
        videoTS_->SetMenuVOB(sectors);
        return;
    }
    if (part < 0 || part > kLastPart)
        return;
    CDVDVTSIFO* entry = titleSetEntry(titleSet);
    if (!entry)
        return;
    if (part == 0)
        entry->SetMenuVOB(sectors);
    else
        entry->SetTitleVOB(part, sectors);
}

void CDVDVideoFolderLayout::RemoveVOB(std::int32_t titleSet, std::int32_t part)
{
    if (titleSet == 0) {
        videoTS_->ClearMenuVOB();
        return;
    }
    if (part < 0 || part > kLastPart)
        return;
    CDVDVTSIFO* entry = titleSetEntry(titleSet);
    if (!entry)
        return;
    if (part == 0)
        entry->ClearMenuVOB();
    else
        entry->SetTitleVOB(part, 0);
}

bool CDVDVideoFolderLayout::CheckFilesComplete()
{
    error_ = 0;
    state_ = DVDVideoLayoutState::Valid;
    for (std::size_t i = 0; i < titleSets_.size(); ++i) {
        const CDVDVTSIFO& titleSet = *titleSets_[i];
        if (!titleSet.IsParsed()) {
            error_ = MessageId::DvdVideoNotComplete;
            state_ = DVDVideoLayoutState::Incomplete;
            dvdVideoError(sink_, "ifo not parsed");
            return false;
        }
        if (!titleSet.HasBUP()) {
            error_ = MessageId::DvdVideoBupMissing;
            state_ = DVDVideoLayoutState::Incomplete;
            dvdVideoError(sink_, "bup file missing for ifo:", static_cast<std::int64_t>(i));
            return false;
        }
    }
    if (!videoTS_->IsParsed()) {
        error_ = videoTS_->GetError();
        if (error_ != 0) {
            state_ = DVDVideoLayoutState::Invalid;
            dvdVideoError(sink_, "ifo parse error");
        } else {
            error_ = MessageId::DvdVideoNotComplete;
            state_ = DVDVideoLayoutState::Incomplete;
            dvdVideoError(sink_, "ifo not parsed");
        }
        return false;
    }
    if (videoTS_->GetTitleSetStarts().size() != titleSets_.size())
        return false;
    if (!videoTS_->HasBUP()) {
        dvdVideoError(sink_, "bup file missing for main ifo");
        return false;
    }
    return true;
}

std::int32_t CDVDVideoFolderLayout::GetTitleSetCount()
{
    return CheckFilesComplete() ? static_cast<std::int32_t>(videoTS_->GetTitleSetStarts().size()) : 0;
}

std::int32_t CDVDVideoFolderLayout::GetIFOError(std::int32_t titleSet) const
{
    const CDVDIFO* ifo = existingIFO(titleSet);
    return ifo ? ifo->GetError() : 0;
}

std::int32_t CDVDVideoFolderLayout::GetFileSector(DVDVideoFileKind kind, std::int32_t titleSet,
                                                  std::int32_t part) const
{
    const auto found = placements_.find(Key{titleSet, kind, part});
    return found == placements_.end() ? -1 : found->second.start;
}

bool CDVDVideoFolderLayout::fail(std::int32_t error, DVDVideoLayoutState state)
{
    error_ = error;
    state_ = state;
    if (state == DVDVideoLayoutState::Invalid)
        placements_.clear();
    return false;
}

bool CDVDVideoFolderLayout::CalculateLayout()
{
    error_ = 0;
    state_ = DVDVideoLayoutState::Valid;
    if (!CheckFilesComplete()) {
        // Something is missing or unreadable: the image cannot be made, and the placements
        // of the last good run stay for whoever still looks at them.
        if (error_ != 0)
            return fail(error_, DVDVideoLayoutState::Incomplete);
        dvdVideoError(sink_, "videots not parsed");
        return fail(MessageId::DvdVideoNotComplete, DVDVideoLayoutState::Invalid);
    }
    return placeVideoManager() && placeTitleSets() && walkPlacements();
}

// All sectors relative to the first sector of VIDEO_TS.IFO. The video manager's set holds
// VIDEO_TS.IFO at its start, VIDEO_TS.BUP at its end and the menu VOB in between.
bool CDVDVideoFolderLayout::placeVideoManager()
{
    const CDVDVideoTSIFO& vmg = *videoTS_;
    const std::int64_t setSize = vmg.GetSetSize();
    const std::int64_t ifoSectors = vmg.GetStreamSectors();
    const bool hasMenu = vmg.HasMenuVOB();
    const std::int64_t menuStart = hasMenu ? vmg.GetMenuVOBStart() : 0;
    const std::int64_t menuSectors = hasMenu ? vmg.GetMenuVOBSectors() : 0;
    dvdVideoTrace(sink_, "checking vmg space");
    dvdVideoTrace(sink_, "last sector of vmg", setSize);
    dvdVideoTrace(sink_, "ifo file size", ifoSectors);
    dvdVideoTrace(sink_, "ifo struct size", vmg.GetStructureSectors());
    if (hasMenu) {
        dvdVideoTrace(sink_, "menu vob start", menuStart);
        dvdVideoTrace(sink_, "menu vob size", menuSectors);
    } else {
        dvdVideoTrace(sink_, "no menu vob available");
    }

    const std::int32_t vmgSize = MessageId::DvdVideoVmgSize;
    if (setSize < 2 * ifoSectors) {
        dvdVideoError(sink_, "colliding vmg size - ifo and bup bigger than vmg file size");
        return fail(vmgSize, DVDVideoLayoutState::Invalid);
    }
    if (hasMenu && menuSectors > 0) {
        if (setSize < menuSectors + 2 * ifoSectors) {
            dvdVideoError(sink_, "colliding vmg size - ifo, vob and bup bigger than vmg file size");
            return fail(vmgSize, DVDVideoLayoutState::Invalid);
        }
        if (menuStart < ifoSectors) {
            dvdVideoError(sink_, "menu vob start collides ifo file size");
            return fail(vmgSize, DVDVideoLayoutState::Invalid);
        }
        if (menuStart + menuSectors + ifoSectors > setSize) {
            dvdVideoError(sink_, "colliding vmg size - vob position, size and bup bigger than vmg file size");
            return fail(vmgSize, DVDVideoLayoutState::Invalid);
        }
    }

    const std::int64_t bupStart = setSize - ifoSectors;
    dvdVideoTrace(sink_, "calculated bup start", bupStart);
    dvdVideoTrace(sink_, "checking 32k offset value");
    if (bupStart < kMinBUPStart) {
        dvdVideoError(sink_, "missing 32k Offset");
        return fail(MessageId::DvdVideo32kOffset, DVDVideoLayoutState::Invalid);
    }
    // With no title set declared there is no first title set for the manager to run into.
    const auto& starts = vmg.GetTitleSetStarts();
    if (!starts.empty() && setSize > starts.front()) {
        dvdVideoError(sink_, "vmg size collides title set start");
        return fail(MessageId::DvdVideoTitleSetStartMismatch, DVDVideoLayoutState::Invalid);
    }

    placements_.clear();
    return place({0, DVDVideoFileKind::IFO, 0}, 0, ifoSectors) &&
           (!hasMenu || place({0, DVDVideoFileKind::VOB, 0}, menuStart, menuSectors)) &&
           place({0, DVDVideoFileKind::BUP, 0}, bupStart, ifoSectors);
}

bool CDVDVideoFolderLayout::placeTitleSets()
{
    // The completeness check made sure that VIDEO_TS.IFO declares exactly these title sets.
    const auto& starts = videoTS_->GetTitleSetStarts();
    for (std::size_t i = 0; i < titleSets_.size(); ++i)
        if (!placeTitleSet(i, starts[i]))
            return false;
    return true;
}

// A title set holds its IFO at its start, then the menu VOB, the title VOBs one after the
// other and the BUP at its end.
bool CDVDVideoFolderLayout::placeTitleSet(std::size_t index, std::int64_t start)
{
    const CDVDVTSIFO& ifo = *titleSets_[index];
    const std::int32_t titleSet = static_cast<std::int32_t>(index) + 1;
    const std::int64_t i = static_cast<std::int64_t>(index);
    const std::int64_t ifoSectors = ifo.GetStreamSectors();
    const std::int64_t menuStart = ifo.GetMenuVOBStart() != 0 ? ifo.GetMenuVOBStart() : ifoSectors;
    dvdVideoTrace(sink_, "title set start (i/start)", i, start);
    if (!place({titleSet, DVDVideoFileKind::IFO, 0}, start, ifoSectors))
        return false;
    // A title set without menu VOB still gets its zero-length place right after the IFO.
    dvdVideoTrace(sink_, "menu vob start (i/start)", i, start + menuStart);
    if (!place({titleSet, DVDVideoFileKind::VOB, 0}, start + menuStart, ifo.GetMenuVOBSectors()))
        return false;

    std::int64_t titleVOB = ifo.GetTitleVOBStart();
    const auto& sizes = ifo.GetTitleVOBSectors();
    for (std::size_t p = 0; p < sizes.size(); ++p) {
        dvdVideoTrace(sink_, p == 0 ? "title vob start (i/start)" : "next title vob start (i/start)", i,
                      start + titleVOB);
        if (!place({titleSet, DVDVideoFileKind::VOB, static_cast<std::int32_t>(p) + 1}, start + titleVOB, sizes[p]))
            return false;
        titleVOB += sizes[p];
    }

    const std::int64_t bupStart = ifo.GetSetSize() - ifoSectors;
    dvdVideoTrace(sink_, "bup start (i/start)", i, start + bupStart);
    if (bupStart < titleVOB) {
        dvdVideoError(sink_, "bup start collides with vob");
        return fail(MessageId::DvdVideoInvalidIfoData, DVDVideoLayoutState::Invalid);
    }
    return place({titleSet, DVDVideoFileKind::BUP, 0}, start + bupStart, ifoSectors);
}

// Sector values come from headers and sizes of any value; a file that would begin before
// the area or end beyond what a sector number can hold cannot be placed.
bool CDVDVideoFolderLayout::place(Key key, std::int64_t start, std::int64_t sectors)
{
    if (start < 0 || sectors < 0 || start + sectors > std::numeric_limits<std::int32_t>::max()) {
        dvdVideoError(sink_, "file sectors out of range (start/size)", start, sectors);
        return fail(MessageId::DvdVideoInvalidIfoData, DVDVideoLayoutState::Invalid);
    }
    placements_[key] = Placement{static_cast<std::int32_t>(start), static_cast<std::int32_t>(sectors)};
    return true;
}

// In disc order no file may begin before the previous one ends. A menu VOB at sector 0 can
// only be an empty VIDEO_TS.VOB that the header gives no place; it is passed over.
bool CDVDVideoFolderLayout::walkPlacements()
{
    std::int64_t end = 0, gaps = 0;
    for (const auto& [key, placement] : placements_) {
        if (key.kind == DVDVideoFileKind::VOB && key.part == 0 && placement.start == 0)
            continue;
        if (placement.start < end) {
            dvdVideoError(sink_, "vob start collides with prev vob (prevend/actualstart)", end, placement.start);
            return fail(MessageId::DvdVideoInvalidIfoData, DVDVideoLayoutState::Invalid);
        }
        gaps += placement.start - end;
        end = std::int64_t(placement.start) + placement.sectors;
    }
    layoutEnd_ = static_cast<std::int32_t>(end);
    gapSectors_ = static_cast<std::int32_t>(gaps);
    return true;
}

} // namespace orbx
