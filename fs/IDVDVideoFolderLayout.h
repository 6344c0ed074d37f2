#pragma once
// Where the files of a data disc's VIDEO_TS folder must lie. A player finds them by sector,
// not through the file system, so the sectors their IFO headers give are binding. The layout
// collects what the project holds of the folder (the parsed IFO headers, which BUP files are
// there, the VOB sizes), checks that the set is complete and consistent, and computes every
// file's start sector relative to the first sector of VIDEO_TS.IFO.
//
// Title set 0 is the video manager (VIDEO_TS.*), 1 to 99 the title sets (VTS_nn_p.*). Title
// sets enter the layout in ascending order: an operation on title set n needs n - 1 title
// sets in it already (it then adds n). Part 0 of a title set is its menu VOB, parts 1 to 9
// its title VOBs.
//
// The layout never throws; it reports by results, GetError and GetState. It is used by one
// thread at a time.
#include "fs/DVDVideoFileName.h"

#include <cstdint>
#include <memory>

namespace orbx {

class IDVDVideoDiagnosticSink;
class IReadStream;

enum class DVDVideoLayoutState : std::int32_t {
    // Some IFO, BUP or title set is missing, or an IFO could not be parsed: an image with
    // this folder cannot be made. The placements of the last good calculation stay.
    Incomplete = -1,
    // The folder's data contradict each other or do not fit: it can only be laid out like
    // any other folder. A calculation that ends here leaves no placements.
    Invalid = 0,
    Valid = 1,
};

class IDVDVideoFolderLayout {
public:
    virtual ~IDVDVideoFolderLayout() = default;

    // Parses the header of VIDEO_TS.IFO (titleSet 0) or of VTS_nn_0.IFO; false with the
    // parse's message id in GetIFOError, or -106 when title set n - 1 is missing. The
    // stream is read from its position, taken as its start, and rewound once the header is
    // read; it is not kept.
    virtual bool AddIFO(std::int32_t titleSet, IReadStream* stream) = 0;
    // Forgets the IFO's header, its BUP and its menu VOB; a title set not in the layout is
    // left alone.
    virtual void RemoveIFO(std::int32_t titleSet) = 0;
    // The title set's BUP file (0: VIDEO_TS.BUP) is there or gone; false (-106) when title
    // set n - 1 is missing.
    virtual bool AddBUP(std::int32_t titleSet) = 0;
    virtual bool RemoveBUP(std::int32_t titleSet) = 0;
    // A VOB of sectors 2048-byte sectors, rounded up (title set 0 has only its menu VOB,
    // whatever part says). A title set beyond the next one to come, or a part outside 0 to
    // 9, changes nothing.
    virtual void AddVOB(std::int32_t titleSet, std::int32_t part, std::int32_t sectors) = 0;
    virtual void RemoveVOB(std::int32_t titleSet, std::int32_t part) = 0;

    // Whether every title set has a parsed IFO and its BUP, the video manager declares as
    // many title sets as there are, and VIDEO_TS.BUP is there. Sets error and state.
    virtual bool CheckFilesComplete() = 0;
    // Places every file. On failure GetError tells why and GetState whether the old
    // placements are kept (Incomplete) or gone (Invalid).
    virtual bool CalculateLayout() = 0;

    // The start sector of a placed file relative to VIDEO_TS.IFO's, -1 when it has none
    // (IFO and BUP files are part 0).
    virtual std::int32_t GetFileSector(DVDVideoFileKind kind, std::int32_t titleSet, std::int32_t part) const = 0;
    // Runs CheckFilesComplete (error and state included): the title sets VIDEO_TS.IFO
    // declares, 0 when the check fails.
    virtual std::int32_t GetTitleSetCount() = 0;
    // The message id the IFO's last parse left, 0 for none or for a title set not in the layout.
    virtual std::int32_t GetIFOError(std::int32_t titleSet) const = 0;
    // The end (exclusive) of the last placed file, from the last successful calculation.
    virtual std::int32_t GetLayoutSize() const = 0;
    // The free sectors between the placed files, which a volume's size estimate adds.
    virtual std::int32_t GetGapSectors() const = 0;
    virtual std::int32_t GetError() const = 0;
    virtual DVDVideoLayoutState GetState() const = 0;

    // Not owned; it must outlive the layout or be replaced first. Null detaches it.
    virtual void SetDiagnosticSink(IDVDVideoDiagnosticSink* sink) = 0;
};

std::unique_ptr<IDVDVideoFolderLayout> CreateDVDVideoFolderLayout();

} // namespace orbx
