/*
 * Presents one track of a disc to callers: its place and type, its content as byte and block
 * streams, and random access to its sectors. Addresses and numbers are looked up in a shared track
 * structure by the track's index, so a re-layout that moves the track has to give it a new index.
 * Changing the pregap or sector format stores the new values first and then has the disc re-lay
 * itself; Relayout reads those values when the track adds itself to the model again. A recorded
 * track builds its streams over the drive and handles failed blocks through a callback, while a
 * track for writing wraps the data stream it was given. The random-access calls go to an area
 * object created on first use and kept until the track is destroyed.
 */
#include "disc/CTrack_Impl.h"
#include "core/Win32.h"
#include "core/ErrorBoundary.h"
#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/InterfaceNumbers.h"
#include "core/MessageReport.h"
#include "orbx/Ref.h"
#include "orbx/ICDInfo.h"
#include "disc/CCDBlockReadStream.h"
#include "disc/DiscLocators.h"
#include "disc/CCD_Impl.h"
#include "orbx/ICDR.h"
#include "orbx/ICDReader_Internal.h"
#include "disc/IDriverContextGuard.h"
#include "orbx/ISession.h"
#include "disc/RAAreaFactory.h"
#include "disc/SectorFormat.h"
#include "orbx/ISessionTrackModel.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"

#include <cstring>

namespace orbx {

namespace {

constexpr std::int32_t kTrackFound = 17;
constexpr std::int32_t kReadFailedAt = -59;
// A failed block this close to a track's end is taken as zero bytes: the run-out blocks that
// a drive may not read back. Before a track of another kind or session, and at the disc's
// end, the whole post-gap and run-out may be unreadable.
constexpr std::int64_t kEndTolerance = 2;
constexpr std::int64_t kGapTolerance = 152;
constexpr std::uint32_t kRecordedReadFlags = 16;
constexpr std::uint32_t kReadBufferBlocks = 256;

// Keeps the low 32 bits, so a negative address wraps: -150 becomes 4294967146.
std::uint32_t low32(std::int64_t v) { return static_cast<std::uint32_t>(v); }

// The pointer is cleared before Release runs, so code reached from that Release finds null here
// and cannot release the object a second time.
template <class T> void releaseAndClear(T*& p)
{
    if (T* old = p) {
        p = nullptr;
        old->Release();
    }
}

// Block address or duration as minutes, seconds and frames, with truncating division.
void toMsf(std::int64_t a, std::uint32_t* minutes, std::uint32_t* seconds, std::uint32_t* frames)
{
    // A minute holds 4500 blocks, 60 seconds of 75 frames. Address 10000 gives minute 2, second
    // (10000 - 9000) / 75 = 13 and frame 10000 - 75 * 133 = 25.
    const std::int64_t m = a / 4500;
    const std::int64_t s = (a - 4500 * m) / 75;
    const std::int64_t f = a - 75 * (60 * m + s);
    // Each output is optional; a null pointer skips that part.
    if (minutes)
        *minutes = low32(m);
    if (seconds)
        *seconds = low32(s);
    if (frames)
        *frames = low32(f);
}

struct BlockLayout {
    std::int32_t blockSize;
    std::int32_t layoutType;  // 0: unchanged
};

// Formats without a case of their own get 2352-byte blocks and, through layout type 0, leave the
// track's layout type as it was.
BlockLayout layoutOf(std::int32_t format)
{
    switch (format) {
    case 1: return {2368, 0};
    case 2: case 3: return {2448, 0};
    case 8: return {2048, 1};
    case 9: return {2336, 2};
    case 10: return {2048, 2};
    case 11: return {2056, 2};
    case 12: return {2328, 2};
    case 13: case 14: return {2336, 2};
    case -3: case -1: return {2352, 3};
    default: return {2352, 0};
    }
}

} // namespace

// The disc and session are stored without a reference, and Disown clears them; the structure is
// referenced and released in the destructor. No stream is built here: that waits for a call that
// sets the format or index.
CTrack_Impl::CTrack_Impl(IManager*, ICDR* disc, ISession* session, ISessionTrackStructure* structure,
                         std::int32_t trackIndex, bool createdForWriting)
    : disc_(disc), session_(session), createdForWriting_(createdForWriting), recorded_(!createdForWriting),
      structure_(structure), trackIndex_(trackIndex)
{
    if (structure_)
        structure_->AddRef();
    pregap_ = structure_ ? structure_->GetTrackPregap(trackIndex_) : 0;
    // The length kept here includes the post-gap, and the read-error handler relies on that when
    // it works out the track's end.
    length_ = low32(structureLength());
    if (disc_) {
        Ref<ICDReader_Internal> drive = Ref<ICDReader_Internal>::adopt(disc_->GetDrive());
        statusDevice_ = queryAs<IStatusDevice>(drive.get(), iid::StatusDevice).detach();
    }
    // Comes last because the message uses the length and the status device set above.
    reportFound();
}

// The disc and session pointers are only cleared, as the track holds no reference to them. The
// status device is released after the area and the block stream, which were both created with it.
CTrack_Impl::~CTrack_Impl()
{
    releaseAndClear(area_);
    releaseAndClear(structure_);
    releaseAndClear(dataStream_);
    releaseAndClear(blockStream_);
    releaseAndClear(readStream_);
    session_ = nullptr;
    disc_ = nullptr;
    releaseAndClear(statusDevice_);
}

void CTrack_Impl::reportFound()
{
    if (!structure_)
        return;
    reportMessage(statusDevice_, 0, 2, kTrackFound,
                  {{"TRACK", PropertyType::Int, low32(structure_->GetTrackNumber(trackIndex_))},
                   {"SESSION", PropertyType::Int, low32(structure_->GetTrackSession(trackIndex_))},
                   {"LBA", PropertyType::Int, low32(structure_->GetTrackStart(trackIndex_))},
                   {"CONTROL", PropertyType::Int, low32(structure_->GetTrackControl(trackIndex_))},
                   {"HASPMA", PropertyType::Int, 0},
                   {"LENGTH", PropertyType::Int, length_},
                   {"ALTLENGTH", PropertyType::Int, 0}});
}

std::int32_t CTrack_Impl::AddRef() { return InterlockedIncrement(reinterpret_cast<volatile long*>(&references_)); }

// The count is returned from the local copy because the object may already be gone after
// DeletingDestructor.
std::int32_t CTrack_Impl::Release()
{
    const std::int32_t n = InterlockedDecrement(reinterpret_cast<volatile long*>(&references_));
    if (n == 0)
        DeletingDestructor(1);
    return n;
}

// Each interface is a different base of this object, so the cast has to be made before the pointer
// is stored as void. The output is written in either case, null for an unknown number, and a
// reference is added only on success.
bool CTrack_Impl::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    void* p = nullptr;
    if (interfaceNumber == iid::Main || interfaceNumber == iid::Track)
        p = static_cast<ITrack*>(this);
    else if (interfaceNumber == iid::RAArea)
        p = static_cast<IRAArea*>(this);
    else if (interfaceNumber == iid::RADisc || interfaceNumber == 169)
        p = static_cast<IRADisc*>(this);
    *out = p;
    if (p)
        AddRef();
    return p != nullptr;
}

// Bit 0 of the flags selects freeing the memory as well; without it only the destructor runs and
// the storage stays with the caller.
void CTrack_Impl::DeletingDestructor(std::uint32_t flags)
{
    this->~CTrack_Impl();
    if (flags & 1)
        ::operator delete(this);
}

// Track length plus post-gap, or 0 without a structure. rebuildWritableStreams deliberately
// differs: it compares its data with the track length alone.
std::int64_t CTrack_Impl::structureLength()
{
    if (!structure_)
        return 0;
    return structure_->GetTrackLength(trackIndex_) + structure_->GetTrackPostgap(trackIndex_);
}

std::int32_t CTrack_Impl::GetTrackNumber() { return structure_ ? structure_->GetTrackNumber(trackIndex_) : 0; }

void CTrack_Impl::GetLengthMSF(std::uint32_t* minutes, std::uint32_t* seconds, std::uint32_t* frames)
{
    toMsf(GetLength(), minutes, seconds, frames);
}

std::int64_t CTrack_Impl::GetLength() { return structureLength(); }

void CTrack_Impl::GetStartMSF(std::uint32_t* minutes, std::uint32_t* seconds, std::uint32_t* frames)
{
    // Minute-second-frame addresses on a CD run 150 frames ahead of logical block addresses, so
    // block 0 is shown as 00:02:00. GetLengthMSF converts a duration and adds nothing.
    toMsf(GetStart() + 150, minutes, seconds, frames);
}

std::int64_t CTrack_Impl::GetStart() { return structure_ ? structure_->GetTrackStart(trackIndex_) : 0; }

std::int32_t CTrack_Impl::GetTrackType() { return structure_ ? structure_->GetTrackType(trackIndex_) : 0; }

std::int32_t CTrack_Impl::GetStructureTrackType() { return GetTrackType(); }

std::int32_t CTrack_Impl::GetControl() { return structure_ ? structure_->GetTrackControl(trackIndex_) : 0; }

// Audio means that bit 2 of the control value is clear. A track without a structure has control 0
// and therefore counts as audio.
bool CTrack_Impl::IsAudio() { return (GetControl() & 4) == 0; }

// Bit 2 must be set and bit 3 clear: control 4 is data, while 12 is neither data nor audio.
bool CTrack_Impl::IsData() { return (GetControl() & 12) == 4; }

bool CTrack_Impl::IsReserved14()
{
    GetControl();
    return false;
}

// The caller receives a reference of its own, or null while no stream is built. GetBlockReadStream
// and GetSession follow the same rule.
IReadStream* CTrack_Impl::GetReadStream()
{
    if (readStream_)
        readStream_->AddRef();
    return readStream_;
}

IBlockReadStream* CTrack_Impl::GetBlockReadStream()
{
    if (blockStream_)
        blockStream_->AddRef();
    return blockStream_;
}

ICDRom* CTrack_Impl::GetDisc() { return queryAs<ICDRom>(disc_, iid::CDRom).detach(); }

ISession* CTrack_Impl::GetSession()
{
    if (session_)
        session_->AddRef();
    return session_;
}

// Nothing is released, since neither pointer carried a reference. From here on SetPregap and the
// rebuilding of recorded streams answer false, and the random-access calls work only if the area
// was already created.
void CTrack_Impl::Disown()
{
    session_ = nullptr;
    disc_ = nullptr;
}

// The re-layout can come back to this track through Relayout and change its index and length, so
// values read from them before this call must not be used after it.
void CTrack_Impl::rebuildDiscLayout()
{
    if (disc_)
        disc_->RebuildLayout();
}

bool CTrack_Impl::SetPregap(std::int64_t blocks)
{
    return guarded(false, [&] { return SetPregapOrThrow(blocks); });
}

bool CTrack_Impl::SetPregapOrThrow(std::int64_t blocks)
{
    // Only a track being written that still has its disc can change its pregap.
    if (recorded_ || !disc_)
        return false;
    // Stored before the re-layout because Relayout passes it to the model.
    pregap_ = blocks;
    rebuildDiscLayout();
    return true;
}

// A mode other than 0 or 1 leaves the current handler in place. The cast further down depends on
// the recorded_ test: a recorded track's block stream is created here as a CCDBlockReadStream,
// while that of a track for writing comes from the manager and may be another class.
bool CTrack_Impl::SetReadErrorMode(std::int32_t mode)
{
    if (mode == 0)
        onReadError_ = &CTrack_Impl::OnReadErrorReport;
    else if (mode == 1)
        onReadError_ = &CTrack_Impl::OnReadErrorZeroFill;
    // The stream already handed out reads in the new mode too: a host sets the mode and then
    // reads the track it has.
    if (recorded_ && blockStream_)
        static_cast<CCDBlockReadStream*>(blockStream_)->SetErrorHandler(onReadError_);
    return true;
}

IString* CTrack_Impl::GetLocator() { return MakeTrackLocator(this, sectorFormat_); }

IString* CTrack_Impl::GetLocatorInFormat(std::int32_t sectorFormat) { return MakeTrackLocator(this, sectorFormat); }

// Changes only the number; no stream is rebuilt and no re-layout started. The next Relayout counts
// blocks with it, and RebuildStreams replaces it with the size of the stream it has built.
bool CTrack_Impl::SetBlockSize(std::int64_t bytes)
{
    if (recorded_)
        return false;
    blockSize_ = static_cast<std::int32_t>(bytes);
    return true;
}

// The data stream is kept, since the streams of a track for writing are rebuilt from it; dropData
// lets go of that as well.
void CTrack_Impl::dropStreams()
{
    releaseAndClear(readStream_);
    releaseAndClear(blockStream_);
}

void CTrack_Impl::dropData()
{
    dropStreams();
    releaseAndClear(dataStream_);
}

bool CTrack_Impl::SetSectorFormat(std::int32_t sectorFormat, bool checkSectorType)
{
    return guarded(false, [&] { return SetSectorFormatOrThrow(sectorFormat, checkSectorType); });
}

// Block size and layout type must be in place before the disc re-lays itself, because Relayout
// computes the track's block count from one and passes on the other. The old streams go first, as
// they were cut for the former format.
bool CTrack_Impl::SetSectorFormatOrThrow(std::int32_t sectorFormat, bool checkSectorType)
{
    sectorFormat_ = sectorFormat;
    const BlockLayout layout = layoutOf(sectorFormat);
    blockSize_ = layout.blockSize;
    if (layout.layoutType)
        layoutType_ = layout.layoutType;
    dropStreams();
    // A track for writing has the format it was last given as its native one; for a recorded track
    // DetectSectorFormat settles it.
    if (createdForWriting_)
        nativeSectorFormat_ = sectorFormat;
    checkSectorType_ = checkSectorType;
    rebuildDiscLayout();
    // Only a recorded track rebuilds its streams at this point; for a track being written, success
    // means that the format was stored and the re-layout returned.
    return recorded_ ? RebuildStreams() : true;
}

// The structure's track type selects the format to try, and a format counts as found when the
// streams can be built with it. False means that none fitted and the track fell back to raw
// sectors, whether or not that last attempt succeeded.
bool CTrack_Impl::DetectSectorFormat()
{
    bool ok = false;
    switch (GetStructureTrackType()) {
    case 1:
        ok = SetSectorFormatOrThrow(sector_format::Mode1, false);
        break;
    case 2: {
        // Clears the flag on leaving the case even when an attempt throws; left set, it would make
        // OnReadErrorReport refuse every later failed block without a message.
        struct Quiet {
            bool& flag;
            explicit Quiet(bool& f) : flag(f) { flag = true; }
            ~Quiet() { flag = false; }
        } quiet(quietReadErrors_);
        // Form 2 is tried first, with the sector type checked, so that a refusal can rule it out.
        // Form 1 follows without the check.
        ok = SetSectorFormatOrThrow(sector_format::Mode2Form2, true);
        if (!ok)
            ok = SetSectorFormatOrThrow(sector_format::Mode2Form1, false);
        break;
    }
    case 3:
        ok = SetSectorFormatOrThrow(sector_format::Audio, false);
        break;
    default:
        break;
    }
    if (!ok)
        SetSectorFormatOrThrow(sector_format::RawUnknown, false);
    // Taken from the member rather than from the attempt, so it also records the raw fallback.
    nativeSectorFormat_ = sectorFormat_;
    return ok;
}

// The length is refreshed before the rebuild because the read request of a recorded track takes
// its block count from it.
bool CTrack_Impl::SetIndex(std::int32_t index)
{
    trackIndex_ = index;
    length_ = low32(structureLength());
    return RebuildStreams();
}

void CTrack_Impl::Relayout(ICDInfo*)
{
    // A recorded track keeps its index; only tracks being written add themselves to the model
    // again.
    if (recorded_ || !structure_)
        return;
    std::int64_t blocks = 0;
    if (dataStream_ && blockSize_ > 0) {
        const std::int64_t size = static_cast<std::int64_t>(dataStream_->GetSize());
        // Rounds up, so a partly filled last block still counts: 5000 bytes in 2048-byte blocks
        // give 7047 / 2048 = 3. Without data or a positive block size the track is added with 0
        // blocks.
        blocks = (size + blockSize_ - 1) / blockSize_;
    }
    Ref<ISessionTrackModel> model = queryAs<ISessionTrackModel>(structure_, iid::SessionTrackModel);
    if (!model)
        return;
    // The index returned by the model must be stored before the length is read back, since the
    // lookup goes through it.
    trackIndex_ = model->AppendTrack(blocks, layoutType_, pregap_, -1);
    length_ = low32(structureLength());
}

bool CTrack_Impl::RebuildStreams()
{
    const bool ok = recorded_ ? rebuildRecordedStreams() : rebuildWritableStreams();
    // Both streams must exist for the block size to be taken from them; otherwise it falls back to
    // 2352, whatever the format's own size is.
    blockSize_ = readStream_ && blockStream_ ? static_cast<std::int32_t>(blockStream_->GetBlockSize()) : 2352;
    return ok;
}

// Builds two layers over the drive: a block stream limited to the track's address range, then a
// byte stream with a buffer on top. It needs the disc for the drive, the manager and the transfer
// limits, so it fails after Disown.
bool CTrack_Impl::rebuildRecordedStreams()
{
    if (!disc_ || !structure_)
        return false;
    Ref<ICDReader_Internal> reader;
    {
        Ref<ICDReader_Internal> drive = Ref<ICDReader_Internal>::adopt(disc_->GetDrive());
        reader = queryAs<ICDReader_Internal>(drive.get(), iid::CDReader_Internal);
    }
    ReadRequest request;
    // An area open for reading supplies the start address in place of the structure; the count
    // comes from length_, post-gap included.
    request.lba = start();
    request.count = length_;
    request.sectorType = sectorFormat_;
    request.readCdFlags = kRecordedReadFlags;
    request.checkSectorType = checkSectorType_ ? 1 : 0;
    request.errorHandler = onReadError_;
    // The error handlers get no object of their own, so OnReadErrorReport casts this pointer back
    // to reach the track.
    request.callbackContext = this;
    request.reserved = 0;

    releaseAndClear(blockStream_);
    blockStream_ = new CCDBlockReadStream(statusDevice_, reader.get(), request, IsAudio(),
                                          structure_->GetDiscType(),
                                          static_cast<std::int32_t>(disc_->GetMaxTransferLength()));
    if (blockStream_->HasFailed())
        return false;

    Ref<IManager> manager = Ref<IManager>::adopt(disc_->GetManager());
    if (!manager)
        return false;
    releaseAndClear(readStream_);
    // With a blocking factor above 1 the byte stream reads through a wrapper that groups blocks.
    // blockStream_ itself stays ungrouped, so callers of GetBlockReadStream and the block size
    // taken afterwards see single blocks.
    const std::int32_t n = disc_->GetBlockingFactor();
    Ref<IBlockReadStream> grouped(blockStream_);
    if (n > 1)
        grouped = Ref<IBlockReadStream>::adopt(
            manager->CreateBlockingBlockStream(blockStream_, static_cast<std::uint64_t>(n), statusDevice_));
    if (grouped)
        readStream_ = manager->CreateBlock2NormalReadStream(grouped.get(), kReadBufferBlocks, statusDevice_);
    return readStream_ != nullptr;
}

bool CTrack_Impl::rebuildWritableStreams()
{
    // A track without data yet is valid: it has length 0 and needs no streams.
    if (!dataStream_) {
        length_ = 0;
        return true;
    }
    dropStreams();
    const std::int64_t l = structure_ ? structure_->GetTrackLength(trackIndex_) : 0;
    const std::int64_t b = static_cast<std::int64_t>(GetRABlockSize());
    const std::int64_t s = static_cast<std::int64_t>(dataStream_->GetSize());
    // Has to come before the division and remainder below.
    if (b <= 0)
        return false;
    // Blocks needed, rounded up, and the track gets the larger of this and the structure's length.
    // With 5000 bytes, 2048-byte blocks and a structure length of 300, n is (5000 + 1144) / 2048 =
    // 3, length_ becomes 300 and the zero stream holds 297 * 2048 = 608256 bytes.
    const std::int64_t n = (s + ((b - s % b) % b)) / b;
    length_ = low32(n < l ? l : n);
    Ref<IManager> manager = disc_ ? Ref<IManager>::adopt(disc_->GetManager()) : Ref<IManager>();
    if (!manager)
        return false;
    if (n < l) {
        Ref<IReadStream> zeros =
            Ref<IReadStream>::adopt(manager->CreateNullStream(static_cast<std::uint64_t>((l - n) * b), nullptr));
        IReadStream* parts[2] = {dataStream_, zeros.get()};
        if (zeros)
            readStream_ = manager->CreateConcatReadStream(parts, 2, nullptr);
    } else {
        // Both members now point to the same stream and are released separately, so the second
        // needs its own reference.
        dataStream_->AddRef();
        readStream_ = dataStream_;
    }
    if (readStream_)
        blockStream_ = manager->CreateNormal2BlockStream(readStream_, static_cast<std::uint32_t>(b), nullptr);
    return readStream_ && blockStream_;
}

// Clears one block and returns 1, which lets the read go on with the zeros; the reporting handler
// returns 2 for a block it does not accept.
std::int32_t CTrack_Impl::OnReadErrorZeroFill(const ReadRequest*, std::int32_t, std::uint64_t,
                                              std::uint32_t bytesPerBlock, std::uint32_t, void* buffer)
{
    if (buffer)
        std::memset(buffer, 0, bytesPerBlock);
    return 1;
}

// Decides by position whether a failed block may pass as zeros. For a track at 1000 with length
// 500 the end is 1500: blocks 1498 and 1499 pass in any case, and 1348 to 1499 pass when the next
// track differs in session or control value or there is none. A failure elsewhere is reported with
// its address and refused.
std::int32_t CTrack_Impl::OnReadErrorReport(const ReadRequest* request, std::int32_t attempt, std::uint64_t lba,
                                            std::uint32_t bytesPerBlock, std::uint32_t zero, void* buffer)
{
    CTrack_Impl* track = request ? static_cast<CTrack_Impl*>(request->callbackContext) : nullptr;
    if (!track)
        return 2;
    // The quiet read is the form-2 probe, which asks whether the drive takes the sector type at
    // all: a refusal there is the answer, not a run-out block. Taken as zeros, it would make a
    // short track at the end of a session form 2 whatever its form.
    if (track->quietReadErrors_)
        return 2;
    const std::int64_t block = static_cast<std::int64_t>(lba);
    const std::int64_t end = track->start() + static_cast<std::int64_t>(track->length_);
    if (end - kEndTolerance <= block && block < end)
        return OnReadErrorZeroFill(request, attempt, lba, bytesPerBlock, zero, buffer);
    if (ISessionTrackStructure* s = track->structure_) {
        const std::int32_t t = track->trackIndex_;
        // The count is tested first, so the structure is not asked about a track past the last
        // one.
        const bool lastOfKind = t + 1 >= s->GetTrackCount() || s->GetTrackSession(t + 1) != s->GetTrackSession(t) ||
                                s->GetTrackControl(t + 1) != s->GetTrackControl(t);
        if (lastOfKind && end - kGapTolerance <= block && block < end)
            return OnReadErrorZeroFill(request, attempt, lba, bytesPerBlock, zero, buffer);
    }
    reportMessage(track->statusDevice_, 23, 1, kReadFailedAt, {{"LBA", PropertyType::Int, low32(block)}});
    return 2;
}

// The random-access faces.

IRADisc* CTrack_Impl::area()
{
    // Created on first need and then reused; a later change of index does not recreate it. The
    // pointer is returned without an added reference, so callers here only borrow it. Without a
    // disc an existing area is still returned, but none is created.
    if (area_ || !disc_)
        return area_;
    Ref<IDriverContextGuard> guard;
    {
        Ref<ICDReader_Internal> drive = Ref<ICDReader_Internal>::adopt(disc_->GetDrive());
        guard = queryAs<IDriverContextGuard>(drive.get(), iid::DriverContextGuard);
    }
    if (!guard)
        return nullptr;
    // The disc information is optional. Without it the disc type comes from the structure, or is
    // -1 if that is absent too.
    Ref<ICDInfo> info;
    if (CCD_Impl* disc = dynamic_cast<CCD_Impl*>(disc_))
        info = Ref<ICDInfo>::adopt(disc->GetDiscInformationCopy());
    const std::int32_t discType = info ? info->GetDiscTypeIndex() : (structure_ ? structure_->GetDiscType() : -1);
    const std::int32_t sessionNumber = session_ ? session_->GetNumber() : 1;
    // The track index counts from 0 and the area is given a number from 1, so index 0 is passed as
    // 1.
    area_ = CreateRAArea(guard.get(), info.get(), discType, sessionNumber, trackIndex_ + 1, statusDevice_);
    return area_;
}

IRAArea* CTrack_Impl::areaFace()
{
    IRADisc* a = area();
    return a ? static_cast<IRAArea*>(a) : nullptr;
}

// Looks at area_ directly instead of calling area(), so asking for the address does not create an
// area. One that is open for reading takes precedence over the structure.
std::int64_t CTrack_Impl::start()
{
    if (area_ && area_->IsOpenForReading())
        return static_cast<std::int64_t>(area_->GetRAStart());
    return GetStart();
}

// Also works without an area, falling back to the track's own block size; rebuildWritableStreams
// depends on this to cut its data.
std::uint64_t CTrack_Impl::GetRABlockSize()
{
    if (area_ && area_->IsOpenForReading())
        return area_->GetRABlockSize();
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(blockSize_));
}

std::uint64_t CTrack_Impl::GetRAStart() { return static_cast<std::uint64_t>(start()); }

// Expands to a whole function body, which is why the definitions below end without a semicolon.
// The area is fetched once, possibly created by that very call, and the last argument is the
// answer when there is none.
#define ORBX_FORWARD_DISC(result, call, failed) \
    {                                            \
        IDisc* a = area();                       \
        return a ? a->call : failed;             \
    }
// The same for calls made through the IRAArea face.
#define ORBX_FORWARD_AREA(result, call, failed) \
    {                                            \
        IRAArea* a = areaFace();                 \
        return a ? a->call : failed;             \
    }

double CTrack_Impl::GetReadSpeed() ORBX_FORWARD_DISC(double, GetReadSpeed(), 0.0)
double CTrack_Impl::GetWriteSpeed() ORBX_FORWARD_DISC(double, GetWriteSpeed(), 0.0)
double CTrack_Impl::GetMaxReadSpeed() ORBX_FORWARD_DISC(double, GetMaxReadSpeed(), 0.0)
double CTrack_Impl::GetMaxWriteSpeed() ORBX_FORWARD_DISC(double, GetMaxWriteSpeed(), 0.0)

void CTrack_Impl::SetWriteSpeed(double kbps)
{
    // With no return value to signal it, the speed is silently dropped when no area can be had;
    // SetReadSpeed and SetWrittenEnd behave alike.
    if (IDisc* a = area())
        a->SetWriteSpeed(kbps);
}

void CTrack_Impl::SetReadSpeed(double kbps)
{
    if (IDisc* a = area())
        a->SetReadSpeed(kbps);
}

IEnum* CTrack_Impl::EnumWriteSpeeds() ORBX_FORWARD_DISC(IEnum*, EnumWriteSpeeds(), nullptr)
std::uint64_t CTrack_Impl::GetBlockingFactor() ORBX_FORWARD_DISC(std::uint64_t, GetBlockingFactor(), 0)
std::uint64_t CTrack_Impl::GetMaxTransferBlocks() ORBX_FORWARD_DISC(std::uint64_t, GetMaxTransferBlocks(), 0)
bool CTrack_Impl::SupportsModes(std::uint32_t modes) ORBX_FORWARD_DISC(bool, SupportsModes(modes), false)
bool CTrack_Impl::Open(std::uint32_t modes) ORBX_FORWARD_DISC(bool, Open(modes), false)
IRAArea* CTrack_Impl::GetArea(std::uint64_t address) ORBX_FORWARD_DISC(IRAArea*, GetArea(address), nullptr)
bool CTrack_Impl::Close() ORBX_FORWARD_DISC(bool, Close(), false)

bool CTrack_Impl::IsDiscChanged() ORBX_FORWARD_AREA(bool, IsDiscChanged(), false)
bool CTrack_Impl::IsWritable() ORBX_FORWARD_AREA(bool, IsWritable(), false)
bool CTrack_Impl::CanOpenForWriting() ORBX_FORWARD_AREA(bool, CanOpenForWriting(), false)
std::uint64_t CTrack_Impl::GetRAEnd() ORBX_FORWARD_AREA(std::uint64_t, GetRAEnd(), 0)
std::uint64_t CTrack_Impl::GetRALength() ORBX_FORWARD_AREA(std::uint64_t, GetRALength(), 0)
std::uint64_t CTrack_Impl::GetRecordedEnd() ORBX_FORWARD_AREA(std::uint64_t, GetRecordedEnd(), 0)
std::uint64_t CTrack_Impl::GetAreaEnd() ORBX_FORWARD_AREA(std::uint64_t, GetAreaEnd(), 0)
std::uint64_t CTrack_Impl::GetUnrecordedLength() ORBX_FORWARD_AREA(std::uint64_t, GetUnrecordedLength(), 0)
std::uint32_t CTrack_Impl::GetOpenMode() ORBX_FORWARD_AREA(std::uint32_t, GetOpenMode(), 0)
bool CTrack_Impl::IsOpenForReading() ORBX_FORWARD_AREA(bool, IsOpenForReading(), false)
bool CTrack_Impl::Write(std::uint64_t start, const void* data, std::uint64_t count)
    ORBX_FORWARD_AREA(bool, Write(start, data, count), false)
bool CTrack_Impl::Read(std::uint64_t start, void* data, std::uint64_t count)
    ORBX_FORWARD_AREA(bool, Read(start, data, count), false)
bool CTrack_Impl::Verify(std::uint64_t start, const void* data, std::uint64_t count)
    ORBX_FORWARD_AREA(bool, Verify(start, data, count), false)
bool CTrack_Impl::WriteAndVerify(std::uint64_t start, const void* data, std::uint64_t count)
    ORBX_FORWARD_AREA(bool, WriteAndVerify(start, data, count), false)
bool CTrack_Impl::IsReadable() ORBX_FORWARD_AREA(bool, IsReadable(), false)
IEnum* CTrack_Impl::EnumFormats() ORBX_FORWARD_AREA(IEnum*, EnumFormats(), nullptr)
bool CTrack_Impl::Format(IRAAreaFormat* format) ORBX_FORWARD_AREA(bool, Format(format), false)
std::uint64_t CTrack_Impl::GetAreaStart() ORBX_FORWARD_AREA(std::uint64_t, GetAreaStart(), 0)
std::uint64_t CTrack_Impl::GetAreaRecordedEnd() ORBX_FORWARD_AREA(std::uint64_t, GetAreaRecordedEnd(), 0)
std::uint64_t CTrack_Impl::GetRecordedLength() ORBX_FORWARD_AREA(std::uint64_t, GetRecordedLength(), 0)
bool CTrack_Impl::IsFormatIncomplete() ORBX_FORWARD_AREA(bool, IsFormatIncomplete(), false)

void CTrack_Impl::SetWrittenEnd(std::uint64_t address)
{
    if (IRAArea* a = areaFace())
        a->SetWrittenEnd(address);
}

#undef ORBX_FORWARD_DISC
#undef ORBX_FORWARD_AREA

} // namespace orbx
