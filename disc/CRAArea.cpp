#include "disc/CRAArea.h"

#include "orbx/IEnum.h"
#include "orbx/IStatusDevice.h"
#include "core/MessageReport.h"
#include "orbx/ICDInfo.h"
#include "device/SenseInfo.h"
#include "disc/IDriverContextGuard.h"
#include "disc/RAAreaFactory.h"
#include "driver/DriverContext.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace orbx {

namespace {

constexpr std::uint32_t kStructureForComparison = 0x02;
constexpr std::uint32_t kStructureForRebind = 0x102;
constexpr std::uint32_t kDiscInformationBytes = 34;
constexpr std::uint8_t kErasableBit = 0x10;

// Truncated toward zero into the i32 range; what is not a number gives 0.
std::int32_t speedFrom(double kbps)
{
    if (std::isnan(kbps))
        return 0;
    if (kbps >= 2147483647.0)
        return 2147483647;
    if (kbps <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<std::int32_t>(kbps);
}

std::int32_t clampedSpeed(std::uint32_t kbps) { return kbps > 2147483647u ? 2147483647 : static_cast<std::int32_t>(kbps); }

std::uint32_t be32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The fields of a READ DISC INFORMATION reply (MMC) that name one disc; the last session's
// state and the bytes that move with it (7, 8) do not count.
bool sameDiscInformation(const std::uint8_t* a, const std::uint8_t* b)
{
    if ((a[2] & kErasableBit) != (b[2] & kErasableBit))
        return false;
    for (int i : {3, 4, 5, 6, 9, 10, 11})
        if (a[i] != b[i])
            return false;
    for (int i : {12, 16, 20})
        if (be32(a + i) != be32(b + i))
            return false;
    static_assert(kDiscInformationBytes >= 24);
    return true;
}

} // namespace

IRADisc* CreateRAArea(IDriverContextGuard* guard, ICDInfo* discInfo, std::int32_t discType,
                      std::int32_t sessionNumber, std::int32_t trackNumber, IStatusDevice* statusDevice)
{
    return new (std::nothrow) CRAArea(guard, discInfo, discType, sessionNumber, trackNumber, statusDevice);
}

// The construction's media calls hold the drive's lock too: the track makes its area without
// it, and a call beside another thread's command would share the drive's buffers with it.
CRAArea::CRAArea(IDriverContextGuard* guard, ICDInfo* discInfo, std::int32_t discType, std::int32_t sessionNumber,
                 std::int32_t trackNumber, IStatusDevice* statusDevice)
    : statusDevice_(statusDevice), discInfo_(discInfo), trackNumber_(trackNumber), sessionNumber_(sessionNumber),
      discType_(discType), guard_(guard)
{
    guard_->AddRef();
    if (discInfo_)
        discInfo_->AddRef();
    statusDevice_->AddRef();
    Locked lock(guard_);
    MediaOpTable* t = table();
    if (t && t->getRaCaps && t->getRaCaps(mediaObject(), &caps_)) {
        accessFlags_ |= caps_.read ? ra_mode::kRead : 0;
        accessFlags_ |= caps_.verify ? ra_mode::kVerify : 0;
        accessFlags_ |= caps_.write ? ra_mode::kWrite : 0;
        accessFlags_ |= caps_.writeAndVerify ? ra_mode::kWriteAndVerify : 0;
    }
    refreshTrackState();
}

CRAArea::~CRAArea()
{
    guard_->Release();
    statusDevice_->Release();
    if (discInfo_)
        discInfo_->Release();
}

std::int32_t CRAArea::AddRef() { return CThreadSafeInterface_Impl::AddRef(); }

std::int32_t CRAArea::Release() { return CThreadSafeInterface_Impl::Release(); }

bool CRAArea::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    void* face = nullptr;
    switch (interfaceNumber) {
    case iid::Main:
    case iid::RAArea:
    case iid::RAAreaObject: face = static_cast<IRAArea*>(this); break;
    case iid::RADisc:
    case iid::Disc: face = static_cast<IRADisc*>(this); break;
    default: return false;
    }
    AddRef();
    *out = face;
    return true;
}

DriverContext* CRAArea::context() { return guard_->GetDriverContext(); }

MediaObject* CRAArea::mediaObject()
{
    DriverContext* c = context();
    if (!c || discType_ < 0 || discType_ >= kDiscTypeCount)
        return nullptr;
    return c->mediaObjects[discType_];
}

MediaOpTable* CRAArea::table()
{
    MediaObject* m = mediaObject();
    return m ? m->table : nullptr;
}

std::uint32_t CRAArea::maxTransferLength()
{
    MediaOpTable* t = table();
    return t && t->queryMaxTransferLength ? t->queryMaxTransferLength(mediaObject()) : 0;
}

// A block size of 0 (a track the state reader does not know) leaves one blocking factor per
// transfer; the transfers refuse such an area before they send anything.
void CRAArea::refreshTrackState()
{
    trackState_ = TrackState{};
    trackState_.blockSize = 0;
    MediaOpTable* t = table();
    if (t && t->readTrackState)
        t->readTrackState(mediaObject(), trackNumber_, &trackState_);
    readSpeed_ = std::min(readSpeed_, clampedSpeed(trackState_.maxReadSpeed));
    writeSpeed_ = std::min(writeSpeed_, clampedSpeed(trackState_.maxWriteSpeed));
    const std::uint64_t blockSize = GetRABlockSize();
    const std::uint64_t g = GetBlockingFactor();
    std::uint64_t blocks = blockSize ? maxTransferLength() / blockSize : g;
    if (blocks < g)
        blocks = g;
    if (g)
        blocks -= blocks % g;
    blocksPerTransfer_ = blocks;
}

void CRAArea::rebind()
{
    DriverContext* c = context();
    ICDInfo* fresh = c && c->driver->readCdStructure ? c->driver->readCdStructure(c, kStructureForRebind) : nullptr;
    if (discInfo_)
        discInfo_->Release();
    discInfo_ = fresh;
    if (!fresh)
        return;
    discType_ = fresh->GetDiscTypeIndex();
    refreshTrackState();
}

bool CRAArea::setExclusiveAccess(bool on)
{
    DriverContext* c = context();
    return c && c->driver->setExclusiveAccess && c->driver->setExclusiveAccess(c, on);
}

void CRAArea::reportFailure(std::int32_t code, std::int32_t context1, bool withSense)
{
    SenseInfo sense{};
    DriverContext* c = context();
    if (withSense && c && c->driver->getSenseInfo)
        c->driver->getSenseInfo(c, &sense);
    reportFailure(code, context1, sense);
}

void CRAArea::reportFailure(std::int32_t code, std::int32_t context1, const SenseInfo& sense)
{
    reportMessage(statusDevice_, context1, 1, code,
                  {{"SENSEKEY", PropertyType::Int, static_cast<std::uint32_t>(sense.key)},
                   {"ASC", PropertyType::Int, static_cast<std::uint32_t>(sense.asc)},
                   {"ASCQ", PropertyType::Int, static_cast<std::uint32_t>(sense.ascq)}});
}

void CRAArea::reportCloseProgress(void* statusDevice, double value)
{
    if (statusDevice)
        static_cast<IStatusDevice*>(statusDevice)->SetProgress(27, static_cast<std::int32_t>(value));
}

void CRAArea::reportFormatProgress(void* statusDevice, double value)
{
    if (statusDevice)
        static_cast<IStatusDevice*>(statusDevice)->SetProgress(26, static_cast<std::int32_t>(value));
}

double CRAArea::GetReadSpeed()
{
    Locked lock(guard_);
    return readSpeed_;
}

double CRAArea::GetWriteSpeed()
{
    Locked lock(guard_);
    return writeSpeed_;
}

double CRAArea::GetMaxReadSpeed()
{
    Locked lock(guard_);
    return trackState_.maxReadSpeed;
}

double CRAArea::GetMaxWriteSpeed()
{
    Locked lock(guard_);
    return trackState_.maxWriteSpeed;
}

void CRAArea::SetWriteSpeed(double kbps)
{
    Locked lock(guard_);
    writeSpeed_ = speedFrom(kbps);
}

void CRAArea::SetReadSpeed(double kbps)
{
    Locked lock(guard_);
    readSpeed_ = speedFrom(kbps);
}

IEnum* CRAArea::EnumWriteSpeeds()
{
    Locked lock(guard_);
    if (IsDiscChanged())
        return nullptr;
    MediaOpTable* t = table();
    return t && t->enumWriteSpeeds ? t->enumWriteSpeeds(mediaObject()) : nullptr;
}

std::uint64_t CRAArea::GetRABlockSize()
{
    Locked lock(guard_);
    return static_cast<std::uint64_t>(trackState_.blockSize);
}

std::uint64_t CRAArea::GetBlockingFactor()
{
    Locked lock(guard_);
    MediaOpTable* t = table();
    return t && t->getBlockingFactor ? t->getBlockingFactor(mediaObject()) : 0;
}

std::uint64_t CRAArea::GetMaxTransferBlocks()
{
    Locked lock(guard_);
    return blocksPerTransfer_;
}

bool CRAArea::SupportsModes(std::uint32_t modes)
{
    Locked lock(guard_);
    return (accessFlags_ & modes) == modes;
}

IRAArea* CRAArea::GetArea(std::uint64_t)
{
    AddRef();
    return static_cast<IRAArea*>(this);
}

bool CRAArea::IsDiscChanged()
{
    Locked lock(guard_);
    if (!discInfo_)
        return true;
    DriverContext* c = context();
    ICDInfo* fresh = c && c->driver->readCdStructure ? c->driver->readCdStructure(c, kStructureForComparison) : nullptr;
    if (!fresh)
        return true;
    bool changed = fresh->GetDiscTypeIndex() != discType_;
    if (!changed) {
        const std::uint8_t* mine = discInfo_->GetDiscInformation();
        const std::uint8_t* now = fresh->GetDiscInformation();
        changed = !mine || !now || !sameDiscInformation(mine, now);
    }
    fresh->Release();
    return changed;
}

bool CRAArea::IsWritable()
{
    Locked lock(guard_);
    return trackState_.flags[track_flag::kWritable] != 0;
}

bool CRAArea::CanOpenForWriting()
{
    Locked lock(guard_);
    return trackState_.flags[track_flag::kWriteOpenable] != 0;
}

std::uint64_t CRAArea::GetRAStart()
{
    Locked lock(guard_);
    return static_cast<std::uint64_t>(trackState_.start);
}

std::uint64_t CRAArea::GetRAEnd()
{
    Locked lock(guard_);
    return GetRALength() + GetRAStart();
}

std::uint64_t CRAArea::GetRALength()
{
    Locked lock(guard_);
    return static_cast<std::uint64_t>(trackState_.size);
}

std::uint64_t CRAArea::GetRecordedEnd()
{
    Locked lock(guard_);
    const std::uint64_t recorded = static_cast<std::uint64_t>(trackState_.used);
    return trackState_.flags[track_flag::kFormatIncomplete] && writtenEnd_ > recorded ? writtenEnd_ : recorded;
}

std::uint64_t CRAArea::GetAreaEnd()
{
    Locked lock(guard_);
    return GetRAEnd();
}

std::uint64_t CRAArea::GetUnrecordedLength()
{
    Locked lock(guard_);
    return GetAreaEnd() - GetRecordedEnd();
}

std::uint32_t CRAArea::GetOpenMode()
{
    Locked lock(guard_);
    return openMode_;
}

bool CRAArea::IsOpenForReading()
{
    Locked lock(guard_);
    return openedForReading_;
}

bool CRAArea::IsReadable()
{
    Locked lock(guard_);
    return trackState_.flags[track_flag::kReadable] != 0;
}

IEnum* CRAArea::EnumFormats()
{
    Locked lock(guard_);
    MediaOpTable* t = table();
    return t && t->enumFormats ? t->enumFormats(mediaObject(), trackNumber_) : nullptr;
}

std::uint64_t CRAArea::GetAreaStart()
{
    Locked lock(guard_);
    return GetRAStart();
}

std::uint64_t CRAArea::GetAreaRecordedEnd()
{
    Locked lock(guard_);
    return GetRecordedEnd();
}

std::uint64_t CRAArea::GetRecordedLength()
{
    Locked lock(guard_);
    return GetAreaRecordedEnd() - GetAreaStart();
}

bool CRAArea::IsFormatIncomplete()
{
    Locked lock(guard_);
    return trackState_.flags[track_flag::kFormatIncomplete] != 0;
}

void CRAArea::SetWrittenEnd(std::uint64_t address)
{
    Locked lock(guard_);
    writtenEnd_ = address;
}

} // namespace orbx
