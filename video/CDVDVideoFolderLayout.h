#pragma once
// The DVD-video folder layout of a data disc's ISO volume (see IDVDVideoFolderLayout.h).
// Sector values are signed 32-bit, as the layout's callers hold them; the arithmetic on
// them is done in 64 bits, and a file whose sectors would leave that range is refused as
// invalid data.
#include "fs/IDVDVideoFolderLayout.h"

#include <map>
#include <memory>
#include <vector>

namespace orbx {

class CDVDVideoFolderLayout final : public IDVDVideoFolderLayout {
public:
    class CDVDIFO;
    class CDVDVTSIFO;
    class CDVDVideoTSIFO;

    CDVDVideoFolderLayout();
    ~CDVDVideoFolderLayout() override;
    CDVDVideoFolderLayout(const CDVDVideoFolderLayout&) = delete;
    CDVDVideoFolderLayout& operator=(const CDVDVideoFolderLayout&) = delete;

    bool AddIFO(std::int32_t titleSet, IReadStream* stream) override;
    void RemoveIFO(std::int32_t titleSet) override;
    bool AddBUP(std::int32_t titleSet) override;
    bool RemoveBUP(std::int32_t titleSet) override;
    void AddVOB(std::int32_t titleSet, std::int32_t part, std::int32_t sectors) override;
    void RemoveVOB(std::int32_t titleSet, std::int32_t part) override;
    bool CheckFilesComplete() override;
    bool CalculateLayout() override;
    std::int32_t GetFileSector(DVDVideoFileKind kind, std::int32_t titleSet, std::int32_t part) const override;
    std::int32_t GetTitleSetCount() override;
    std::int32_t GetIFOError(std::int32_t titleSet) const override;
    std::int32_t GetLayoutSize() const override { return layoutEnd_; }
    std::int32_t GetGapSectors() const override { return gapSectors_; }
    std::int32_t GetError() const override { return error_; }
    DVDVideoLayoutState GetState() const override { return state_; }
    void SetDiagnosticSink(IDVDVideoDiagnosticSink* sink) override;

private:
    // Ordered by title set, then kind, then part: a walk visits the files in disc order.
    struct Key {
        std::int32_t titleSet;
        DVDVideoFileKind kind;
        std::int32_t part;
        auto operator<=>(const Key&) const = default;
    };
    struct Placement {
        std::int32_t start;
        std::int32_t sectors;
    };

    // The title set's IFO object, appended when the layout holds exactly n - 1 of them;
    // null when fewer (title sets come in ascending order) or for n < 1.
    CDVDVTSIFO* titleSetEntry(std::int32_t titleSet);
    // The same for AddIFO, AddBUP and RemoveBUP, which fail with -106 and state -1.
    CDVDVTSIFO* requireTitleSetEntry(std::int32_t titleSet);
    // The IFO object of title set n (0: VIDEO_TS.IFO) if the layout holds it.
    CDVDIFO* existingIFO(std::int32_t titleSet) const;

    // The steps after the completeness check; false with error set and state 0.
    bool placeVideoManager();
    bool placeTitleSets();
    bool placeTitleSet(std::size_t index, std::int64_t start);
    bool place(Key key, std::int64_t start, std::int64_t sectors);
    bool walkPlacements();
    // Sets error and state; state 0 also empties the placements.
    bool fail(std::int32_t error, DVDVideoLayoutState state);

    std::map<Key, Placement> placements_;
    std::unique_ptr<CDVDVideoTSIFO> videoTS_;
    std::vector<std::unique_ptr<CDVDVTSIFO>> titleSets_;
    std::int32_t gapSectors_ = 0;
    std::int32_t layoutEnd_ = 0;
    std::int32_t error_ = 0;
    DVDVideoLayoutState state_ = DVDVideoLayoutState::Valid;
    IDVDVideoDiagnosticSink* sink_ = nullptr;
};

} // namespace orbx
