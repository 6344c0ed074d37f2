#include "disc/CMediaBCAInfo.h"
#include "disc/CMediaManufacturerInfo.h"
#include "disc/CCDWriter_Impl.h"

#include "core/CBuffer.h"
#include "core/CEnumInterfaceCollHolder.h"
#include "core/ErrorBoundary.h"
#include "orbx/IBuffer.h"
#include "orbx/IManager.h"
#include "orbx/IStatusDeviceManager.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/MessageId.h"
#include "core/MessageReport.h"
#include "core/MessageTable.h"
#include "orbx/OrbxExports.h"
#include "device/CReadSpeedDescriptor.h"
#include "device/SenseInfo.h"
#include "disc/CCD_Impl.h"
#include "orbx/DriveExports.h"
#include "disc/DriveObjectFactory.h"
#include "orbx/ITrack.h"
#include "orbx/MechanismStatus.h"
#include "orbx/DriveInfo.h"
#include "driver/DriverContext.h"
#include "orbx/WriterCaps.h"
#include "drvdb/DriverMapping.h"

#include "tinyxml.h"

#include <algorithm>
#include <exception>
#include <new>
#include <utility>
#include <vector>

namespace orbx {

namespace {

constexpr std::uint8_t kCdDvdDeviceType = 5;
constexpr std::uint32_t kErrorsOnlyWhileReading = 0x800;
constexpr std::int32_t kReadFailed = -73;
constexpr std::int32_t kDriveError = -94;
constexpr std::int32_t kMechanismBytes = 9;
constexpr std::int32_t kFillStepBlocks = 10;
constexpr std::int32_t kCreatorsPriority = -1;

bool validClass(std::int32_t messageClass) { return messageClass >= 0 && messageClass < kMessageClassCount; }

} // namespace

CCDWriter_Impl::CCDWriter_Impl(IManager* manager, IStatusDeviceManager* statusDevices, const MediaDriver* driver,
                               DriverContext* context, TiXmlElement*, std::string name)
    : context_(context), manager_(manager), statusDevices_(statusDevices), name_(std::move(name))
{
    InitializeCriticalSection(&referenceLock_);
    InitializeCriticalSection(&statusLock_);
    InitializeCriticalSection(&queryLock_);
    if (manager_)
        manager_->AddRef();
    if (statusDevices_)
        statusDevices_->AddRef();
    AllocMediaOpTables(&driver_);
    if (driver)
        CopyMediaDriver(&driver_, driver);
    if (context_) {
        BindDriverContext(context_, &driver_);
        context_->statusDevice = statusDevice();
    }
    probeCapabilities();
}

CCDWriter_Impl::~CCDWriter_Impl()
{
    Close();
    DeleteCriticalSection(&queryLock_);
    DeleteCriticalSection(&referenceLock_);
}

void CCDWriter_Impl::DeletingDestructor(std::uint32_t flags)
{
    if (flags & 1)
        delete this;
    else
        this->~CCDWriter_Impl();
}

std::int32_t CCDWriter_Impl::AddRef()
{
    EnterCriticalSection(&referenceLock_);
    const std::int32_t count = InterlockedIncrement(reinterpret_cast<volatile LONG*>(&references_));
    LeaveCriticalSection(&referenceLock_);
    return count;
}

std::int32_t CCDWriter_Impl::Release()
{
    EnterCriticalSection(&referenceLock_);
    const std::int32_t count = InterlockedDecrement(reinterpret_cast<volatile LONG*>(&references_));
    LeaveCriticalSection(&referenceLock_);
    if (count > 0)
        return count;
    DeletingDestructor(1);
    return 0;
}

bool CCDWriter_Impl::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    void* face = nullptr;
    switch (interfaceNumber) {
    case iid::Main:
    case iid::Drive:
    case iid::CDWriter: face = static_cast<ICDWriter*>(this); break;
    case iid::CDReader:
    case iid::CDReader_Internal: face = static_cast<ICDReader_Internal*>(this); break;
    case iid::StatusDevice: face = statusDevice(); break;
    case iid::DriverContextGuard: face = static_cast<IDriverContextGuard*>(this); break;
    default: break;
    }
    if (!out)
        return false;
    *out = face;
    if (!face)
        return false;
    AddRef();
    return true;
}

// Reader and writer are decided once, under exclusive access, from the flags of replies that
// start cleared: what the operations answer does not count, and a drive of another device
// type is neither.
void CCDWriter_Impl::probeCapabilities()
{
    if (!context_)
        return;
    if (driver_.setExclusiveAccess)
        driver_.setExclusiveAccess(context_, true);
    {
        Hold hold(*this);
        DriveInfo info{};
        if (driver_.getDeviceInfo && driver_.getDeviceInfo(context_, &info))
            address_ = {true, info.hostAdapter, info.target, info.lun};
        if (info.deviceType == kCdDvdDeviceType) {
            for (std::int32_t dt = 0; dt < kDiscTypeCount; ++dt) {
                MediaOpTable* t = table(dt);
                if (!t)
                    continue;
                if (t->getReaderCaps) {
                    ReaderCaps caps{};
                    t->getReaderCaps(media(dt), &caps);
                    if (caps.read) {
                        canRead_ = true;
                        if (dt == kCdRom)
                            for (std::int32_t cd : {kCdRom, kCdR, kCdRw})
                                readOptions_[cd] = ReadOptions{0, caps.jitterOverlap};
                    }
                }
                if (t->getWriterCaps) {
                    WriterCaps caps{};
                    t->getWriterCaps(media(dt), &caps);
                    if (caps.write)
                        canWrite_ = true;
                }
            }
        }
    }
    if (driver_.setExclusiveAccess)
        driver_.setExclusiveAccess(context_, false);
}

MediaOpTable* CCDWriter_Impl::table(std::int32_t discType) const
{
    if (!context_ || discType < 0 || discType >= kDiscTypeCount)
        return nullptr;
    return driver_.tables[discType];
}

MediaObject* CCDWriter_Impl::media(std::int32_t discType) const { return context_->mediaObjects[discType]; }

void CCDWriter_Impl::closeHandle(HANDLE& handle)
{
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }
}

// Each step tests what it releases, so that the destructor's run after the host's finds
// nothing left. The disc caches are cleared while the driver can still name the drive.
void CCDWriter_Impl::Close()
{
    if (statusThread_ != INVALID_HANDLE_VALUE) {
        if (stopEvent_ != INVALID_HANDLE_VALUE)
            SetEvent(stopEvent_);
        WaitForSingleObject(statusThread_, INFINITE);
        closeHandle(statusThread_);
    }
    // The address as the probe read it: a drive keeps its address, and the teardown sends
    // the drive nothing.
    if (context_ && address_.known)
        ORBX_ClearDiscCacheByDriveAddress(address_.hostAdapter, address_.target, address_.lun);
    closeHandle(stopEvent_);
    closeHandle(replySemaphore_);
    closeHandle(requestSemaphore_);
    if (DriverContext* context = context_) {
        if (driver_.reserved)
            driver_.reserved(context);
        context_ = nullptr;
        if (driver_.close)
            driver_.close(context);
    }
    if (IBuffer* buffer = std::exchange(writeBuffer_, nullptr))
        buffer->Release();
    if (statusLockLive_) {
        DeleteCriticalSection(&statusLock_);
        statusLockLive_ = false;
    }
    if (IStatusDeviceManager* devices = std::exchange(statusDevices_, nullptr))
        devices->Release();
    if (IManager* manager = std::exchange(manager_, nullptr))
        manager->Release();
    FreeMediaOpTables(&driver_);
}

// Pass-through operations.

bool CCDWriter_Impl::GetDeviceInfo(DriveInfo* out)
{
    Hold hold(*this);
    return context_ && driver_.getDeviceInfo && driver_.getDeviceInfo(context_, out);
}

ICDR* CCDWriter_Impl::CreateDisc(std::uint32_t flags, std::int32_t* error)
{
    // What the caller learns when making the disc object threw.
    constexpr std::int32_t kStandardException = 800, kOtherException = 801;
    constexpr std::uint32_t kUnattached = 0x3, kKeepWhenAttachFails = 0x1, kDetectAtAttach = 0x4,
                            kDetectOnFormattedMedia = 0x8, kFilesystemInfoStale = 0x10;
    if (error)
        *error = 0;
    Hold hold(*this);
    ICDReader_Internal* reader = this;
    CCD_Impl* disc = nullptr;
    std::int32_t code = kOtherException;
    try {
        if ((flags & kUnattached) == kUnattached)
            return new CCD_Impl(manager_, reader, {false, (flags & kDetectAtAttach) != 0, false});
        disc = new CCD_Impl(manager_, reader,
                            {(flags & kFilesystemInfoStale) != 0, (flags & kDetectAtAttach) != 0,
                             (flags & kDetectOnFormattedMedia) != 0});
        if (disc->AttachOrThrow() || (flags & kKeepWhenAttachFails))
            return disc;
        disc->Release();
        return nullptr;
    } catch (const std::exception&) {
        code = kStandardException;
    } catch (...) {
        code = kOtherException;
    }
    // An Attach that threw leaves an object nobody else holds.
    if (disc)
        disc->Release();
    if (error)
        *error = code;
    return nullptr;
}

bool CCDWriter_Impl::GetReadCaps(std::int32_t discType, ReaderCaps* out)
{
    Hold hold(*this);
    MediaOpTable* t = table(discType);
    return t && t->getReaderCaps && t->getReaderCaps(media(discType), out);
}

bool CCDWriter_Impl::GetWriterCaps(std::int32_t discType, WriterCaps* out)
{
    Hold hold(*this);
    MediaOpTable* t = table(discType);
    return t && t->getWriterCaps && t->getWriterCaps(media(discType), out);
}

IInterface* CCDWriter_Impl::CreateMediaManufacturerInfo(std::int32_t discType)
{
    Hold hold(*this);
    MediaOpTable* t = table(discType);
    MediaManufacturerRecord record{};
    if (!t || !t->readMediaManufacturerInfo || !t->readMediaManufacturerInfo(media(discType), &record))
        return nullptr;
    return static_cast<IMediaManufacturerInfo*>(new CMediaManufacturerInfo(record));
}

IInterface* CCDWriter_Impl::CreateMediaBCAInfo(std::int32_t discType)
{
    Hold hold(*this);
    MediaOpTable* t = table(discType);
    MediaBCARecord record{};
    if (!t || !t->readMediaBcaInfo || !t->readMediaBcaInfo(media(discType), &record))
        return nullptr;
    return static_cast<IMediaBCAInfo*>(new CMediaBCAInfo(record));
}

bool CCDWriter_Impl::OpenTray()
{
    Hold hold(*this);
    return context_ && driver_.openTray && driver_.openTray(context_);
}

bool CCDWriter_Impl::CloseTray()
{
    Hold hold(*this);
    return context_ && driver_.closeTray && driver_.closeTray(context_);
}

bool CCDWriter_Impl::LockTray(bool lock)
{
    Hold hold(*this);
    return context_ && driver_.lockTray && driver_.lockTray(context_, lock);
}

void CCDWriter_Impl::Nop()
{
    Hold hold(*this);
    if (context_ && driver_.reserved)
        driver_.reserved(context_);
}

bool CCDWriter_Impl::GetTrayCaps(TrayCaps* out)
{
    Hold hold(*this);
    return context_ && driver_.getTrayCaps && driver_.getTrayCaps(context_, out);
}

bool CCDWriter_Impl::GetMechanismStatus(MechanismStatus* out)
{
    Hold hold(*this);
    std::uint8_t header[kMechanismBytes] = {};
    if (!context_ || !driver_.getMechanismStatus || !driver_.getMechanismStatus(context_, header, kMechanismBytes))
        return false;
    if (out) {
        out->headerValue = std::uint32_t(header[2]) << 24 | std::uint32_t(header[3]) << 16 |
                           std::uint32_t(header[4]) << 8 | header[5];
        out->doorOpen = (header[1] >> 4) & 1;
        out->headerBits = (header[0] >> 4) & 3;
    }
    return true;
}

bool CCDWriter_Impl::PlayAudio(ITrack* track, std::int32_t offset, std::int32_t length)
{
    Hold hold(*this);
    MediaOpTable* t = table(kCdRom);
    if (!t || !t->playAudio || !track)
        return false;
    const std::uint32_t start = static_cast<std::uint32_t>(track->GetStart()) + static_cast<std::uint32_t>(offset);
    return t->playAudio(media(kCdRom), start, static_cast<std::uint32_t>(length));
}

bool CCDWriter_Impl::StopAudio()
{
    Hold hold(*this);
    MediaOpTable* t = table(kCdRom);
    if (t && t->stopAudio)
        t->stopAudio(media(kCdRom));
    return true;
}

bool CCDWriter_Impl::PauseAudio()
{
    Hold hold(*this);
    MediaOpTable* t = table(kCdRom);
    return t && t->pauseResumeAudio && t->pauseResumeAudio(media(kCdRom), false);
}

bool CCDWriter_Impl::ResumeAudio()
{
    Hold hold(*this);
    MediaOpTable* t = table(kCdRom);
    return t && t->pauseResumeAudio && t->pauseResumeAudio(media(kCdRom), true);
}

// The options are kept even when the drive refuses them.
bool CCDWriter_Impl::SetReadOptions(std::int32_t discType, const ReadOptions* options)
{
    Hold hold(*this);
    if (discType < 0 || discType >= kDiscTypeCount || !options)
        return false;
    readOptions_[discType] = *options;
    MediaOpTable* t = table(discType);
    return t && t->setReadOptions && t->setReadOptions(media(discType), options);
}

bool CCDWriter_Impl::GetReadOptions(std::int32_t discType, ReadOptions* out)
{
    Hold hold(*this);
    if (discType < 0 || discType >= kDiscTypeCount || !out)
        return false;
    *out = readOptions_[discType];
    return true;
}

IEnum* CCDWriter_Impl::EnumReadSpeeds(std::int32_t discType)
{
    Hold hold(*this);
    if (!table(discType))
        return nullptr;
    ReaderCaps caps{};
    GetReadCaps(discType, &caps);
    std::vector<IInterface*> speeds;
    try {
        for (const std::int32_t* x = caps.speedSteps; x && *x; ++x) {
            const auto kbps = static_cast<std::int32_t>(ORBX_XSpeedToKBSSpeed(static_cast<double>(*x), discType));
            speeds.push_back(new CReadSpeedDescriptor(discType, kbps));
        }
        return new CEnumInterfaceCollHolder<std::vector<IInterface*>>(std::move(speeds));
    } catch (const std::bad_alloc&) {
        for (IInterface* s : speeds)
            s->Release();
        return nullptr;
    }
}

// Writes out the recorder's cache through the DVD-RW table, whatever the drive answers.
bool CCDWriter_Impl::FlushCache()
{
    Hold hold(*this);
    MediaOpTable* t = table(kDvdMinusRw);
    if (t && t->closeRaTrack)
        t->closeRaTrack(media(kDvdMinusRw), 1);
    return true;
}

IModePage* CCDWriter_Impl::ModeSense(std::int32_t pageCode, std::int32_t length)
{
    Hold hold(*this);
    return context_ && driver_.modeSense ? driver_.modeSense(context_, pageCode, length, -1) : nullptr;
}

bool CCDWriter_Impl::ModeSelect(IModePage* page)
{
    Hold hold(*this);
    return context_ && driver_.modeSelect && driver_.modeSelect(context_, page);
}

std::int32_t CCDWriter_Impl::GetBlockingFactor(std::int32_t discType)
{
    Hold hold(*this);
    MediaOpTable* t = table(discType);
    return t && t->getBlockingFactor ? static_cast<std::int32_t>(t->getBlockingFactor(media(discType))) : 0;
}

IString* CCDWriter_Impl::GetDriverXML()
{
    if (!manager_)
        return nullptr;
    TiXmlDocument document;
    auto* element = new TiXmlElement("orbx:driver");
    if (drvdb::WriteDriverMappingReport(driver_, element))
        document.LinkEndChild(element);
    else
        delete element;
    TiXmlPrinter printer;
    printer.SetIndent("\t");
    printer.SetLineBreak("\n");
    document.Accept(&printer);
    return manager_->CreateString(printer.CStr(), -1);
}

// Reading and the transfer buffer.

ICDInfo* CCDWriter_Impl::ReadDiscInfo(std::uint32_t flags)
{
    Hold hold(*this);
    if (!context_ || !driver_.readCdStructure)
        return nullptr;
    if (!(flags & kErrorsOnlyWhileReading))
        return driver_.readCdStructure(context_, flags);
    struct Restore {
        std::uint8_t* filter;
        std::uint8_t saved[5];
        ~Restore() { std::copy(saved, saved + 5, filter); }
    } restore{classFilter_, {classFilter_[0], classFilter_[1], classFilter_[2], classFilter_[3], classFilter_[4]}};
    for (int c = 1; c < kMessageClassCount; ++c)
        classFilter_[c] = 1;
    return driver_.readCdStructure(context_, flags & ~kErrorsOnlyWhileReading);
}

// The caller's buffer goes straight to the media operation.
bool CCDWriter_Impl::ReadSectors(std::int32_t discType, void* destination, std::uint32_t size,
                                 const ReadRequest* request, std::uint32_t* bytesRead, std::uint32_t* bytesPerSector)
{
    Hold hold(*this);
    MediaOpTable* t = table(discType);
    if (!t || !t->read)
        return false;
    if (t->read(media(discType), destination, size, request, bytesRead, bytesPerSector))
        return true;
    SenseInfo sense;
    if (driver_.getSenseInfo)
        driver_.getSenseInfo(context_, &sense);
    reportMessage(statusDevice(), 23, 1, kReadFailed,
                  {{"SENSEKEY", PropertyType::Int, static_cast<std::uint32_t>(sense.key)},
                   {"ASC", PropertyType::Int, static_cast<std::uint32_t>(sense.asc)},
                   {"ASCQ", PropertyType::Int, static_cast<std::uint32_t>(sense.ascq)}});
    return false;
}

IEnum* CCDWriter_Impl::EnumWriteSpeeds(std::int32_t discType)
{
    Hold hold(*this);
    MediaOpTable* t = table(discType);
    if (!t || !t->enumWriteSpeeds)
        return nullptr;
    IEnum* speeds = t->enumWriteSpeeds(media(discType));
    if (!speeds) {
        SenseInfo sense;
        if (driver_.getSenseInfo)
            driver_.getSenseInfo(context_, &sense);
        reportMessage(statusDevice(), 22, 1, kDriveError,
                      {{"SENSEKEY", PropertyType::Int, static_cast<std::uint32_t>(sense.key)},
                       {"ASC", PropertyType::Int, static_cast<std::uint32_t>(sense.asc)},
                       {"ASCQ", PropertyType::Int, static_cast<std::uint32_t>(sense.ascq)}});
    }
    return speeds;
}

// A buffer no larger than one drive transfer could never keep the drive fed. The cached
// buffer is handed out again, reset, while the block size stays; its block count is not
// compared.
IBuffer* CCDWriter_Impl::GetWriteBuffer(std::int32_t discType, std::int32_t bytes, std::int32_t blockSize)
{
    Hold hold(*this);
    MediaOpTable* t = table(discType);
    if (!t || !t->queryMaxTransferLength || blockSize <= 0)
        return nullptr;
    const std::uint32_t transferBlocks = t->queryMaxTransferLength(media(discType)) / static_cast<std::uint32_t>(blockSize);
    const std::int32_t blocks = bytes / blockSize;
    if (blocks <= 0 || static_cast<std::uint32_t>(blocks) <= transferBlocks) {
        reportMessage(statusDevice(), 1, 1, MessageId::BufferTooSmall, {{"BLOCKS", PropertyType::Int, transferBlocks}});
        return nullptr;
    }
    if (writeBuffer_ && writeBuffer_->GetBlockSize() == blockSize) {
        writeBuffer_->AddRef();
        writeBuffer_->Reset();
        return writeBuffer_;
    }
    if (IBuffer* old = std::exchange(writeBuffer_, nullptr))
        old->Release();
    writeBuffer_ = new (std::nothrow) CBuffer(statusDevice(), blocks, blockSize, static_cast<std::int32_t>(transferBlocks),
                                              kFillStepBlocks, kCreatorsPriority);
    if (!writeBuffer_ || !writeBuffer_->HasMemory()) {
        const std::int64_t total = static_cast<std::int64_t>(blocks) * blockSize;
        reportMessage(statusDevice(), 1, 1, MessageId::MemoryAllocationFailed,
                      {{"BYTES", PropertyType::Int, static_cast<std::uint32_t>(total)}});
        if (IBuffer* failed = std::exchange(writeBuffer_, nullptr))
            failed->Release();
        return nullptr;
    }
    writeBuffer_->AddRef();
    return writeBuffer_;
}

// The status device.

void CCDWriter_Impl::SetClassFilter(std::int32_t messageClass, std::uint8_t filtered)
{
    if (validClass(messageClass))
        classFilter_[messageClass] = filtered;
}

std::uint8_t CCDWriter_Impl::GetClassFilter(std::int32_t messageClass)
{
    return validClass(messageClass) ? classFilter_[messageClass] : 0;
}

bool CCDWriter_Impl::IsFiltered(std::int32_t messageId)
{
    IStatusDeviceManager* devices = statusDevices_;
    return devices && statusDevice()->GetClassFilter(devices->GetMessageClass(messageId)) != 0;
}

void CCDWriter_Impl::Message(std::int32_t context1, std::int32_t context2, std::int32_t messageId,
                             IProperties* parameters)
{
    if (statusDevice()->IsFiltered(messageId))
        return;
    if (IStatusDeviceManager* devices = statusDevices_)
        devices->Message(sender(), context1, context2, messageId, parameters);
}

void CCDWriter_Impl::SetProgress(std::int32_t kind, std::int32_t percent)
{
    if (IStatusDeviceManager* devices = statusDevices_)
        devices->SetProgress(sender(), kind, percent);
}

void CCDWriter_Impl::SetProgress2(std::int32_t kind, std::int32_t percent)
{
    if (IStatusDeviceManager* devices = statusDevices_)
        devices->SetProgress2(sender(), kind, percent);
}

bool CCDWriter_Impl::IsAborted(std::int32_t kind)
{
    IStatusDeviceManager* devices = statusDevices_;
    return devices && devices->IsAborted(sender(), kind);
}

IProperties* CCDWriter_Impl::CreateProperties() { return ORBX_CreateProperties(); }

void CCDWriter_Impl::SetSpeed(std::int32_t kind, std::uint64_t value)
{
    if (IStatusDeviceManager* devices = statusDevices_)
        devices->SetSpeed(sender(), kind, value);
}

// The guard.

void CCDWriter_Impl::Lock() { objectLock_.enter(); }

void CCDWriter_Impl::Unlock() { objectLock_.leave(); }

// The factory of the device enumeration.

ICDWriter* CreateDriveObject(IManager* manager, IStatusDeviceManager* statusDevices, const MediaDriver* driver,
                             DriverContext* context, TiXmlElement* identification, std::string name)
{
    try {
        return new CCDWriter_Impl(manager, statusDevices, driver, context, identification, std::move(name));
    } catch (const std::bad_alloc&) {
        if (context && driver && driver->close)
            driver->close(context);
        return nullptr;
    }
}

} // namespace orbx

extern "C" void ORBX_ClearDiscCacheByDrive(orbx::ICDReader* drive)
{
    orbx::guardedVoid([&] {
        DriveInfo info{};
        // The caches key a drive by its address bytes read as signed numbers, as the
        // "mmcdisc:" URLs name them.
        if (drive && drive->GetDeviceInfo(&info))
            ORBX_ClearDiscCacheByDriveAddress(static_cast<std::int8_t>(info.hostAdapter),
                                              static_cast<std::int8_t>(info.target),
                                              static_cast<std::int8_t>(info.lun));
    });
}

