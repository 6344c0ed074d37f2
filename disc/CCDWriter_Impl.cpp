#include "disc/CCDWriter_Impl.h"

#include "core/IManager.h"
#include "core/IStatusDeviceManager.h"
#include "core/InterfaceNumbers.h"
#include "core/MessageTable.h"
#include "core/OrbxExports.h"
#include "driver/DriveInfo.h"
#include "driver/DriverContext.h"
#include "driver/ReaderCaps.h"
#include "driver/WriterCaps.h"

#include <utility>

namespace orbx {

namespace {

constexpr std::int32_t kCdDvdDeviceType = 5;

bool validClass(std::int32_t messageClass) { return messageClass >= 0 && messageClass < kMessageClassCount; }

} // namespace

CCDWriter_Impl::CCDWriter_Impl(IManager* manager, IStatusDeviceManager* statusDevices, const MediaDriver* driver,
                               DriverContext* context, TiXmlElement*, std::string name)
    : manager_(manager), statusDevices_(statusDevices), context_(context), name_(std::move(name))
{
    if (manager_)
        manager_->AddRef();
    if (statusDevices_)
        statusDevices_->AddRef();
    AllocMediaOpTables(&driver_);
    CopyMediaDriver(&driver_, driver);
    if (context_) {
        BindDriverContext(context_, &driver_);
        context_->statusDevice = static_cast<IStatusDevice*>(this);
    }
    probeCapabilities();
}

CCDWriter_Impl::~CCDWriter_Impl()
{
    Close();
    FreeMediaOpTables(&driver_);
    if (statusDevices_)
        statusDevices_->Release();
    if (manager_)
        manager_->Release();
}

void CCDWriter_Impl::DeletingDestructor(std::uint32_t flags)
{
    if (flags & 1)
        delete this;
}

void* CCDWriter_Impl::face(std::int32_t interfaceNumber)
{
    switch (interfaceNumber) {
    case iid::Main:
    case iid::Drive:
    case iid::CDWriter: return static_cast<ICDWriter*>(this);
    case iid::CDReader:
    case iid::CDReader_Internal: return static_cast<ICDReader_Internal*>(this);
    case iid::StatusDevice: return static_cast<IStatusDevice*>(this);
    default: return nullptr;
    }
}

// Reader and writer are decided once, under exclusive access: a drive of another device
// type is neither, and a disc type whose table lacks the operation counts for nothing.
void CCDWriter_Impl::probeCapabilities()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!context_)
        return;
    if (driver_.setExclusiveAccess)
        driver_.setExclusiveAccess(context_, true);
    DriveInfo info{};
    if (driver_.getDeviceInfo && driver_.getDeviceInfo(context_, &info) && info.deviceType == kCdDvdDeviceType) {
        for (std::int32_t dt = 0; dt < kDiscTypeCount; ++dt) {
            MediaOpTable* t = table(dt);
            if (!t)
                continue;
            if (t->getReaderCaps) {
                ReaderCaps caps{};
                reader_ = (t->getReaderCaps(context_->mediaObjects[dt], &caps) && caps.read) || reader_;
            }
            if (t->getWriterCaps) {
                WriterCaps caps{};
                writer_ = (t->getWriterCaps(context_->mediaObjects[dt], &caps) && caps.write) || writer_;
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

void CCDWriter_Impl::Close()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (DriverContext* context = std::exchange(context_, nullptr))
        if (driver_.close)
            driver_.close(context);
}

bool CCDWriter_Impl::GetDeviceInfo(DriveInfo* out)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return context_ && out && driver_.getDeviceInfo && driver_.getDeviceInfo(context_, out);
}

ICDR* CCDWriter_Impl::CreateDisc(std::uint32_t, std::int32_t* error)
{
    if (error)
        *error = 0;
    return nullptr;
}

bool CCDWriter_Impl::GetReadCaps(std::int32_t discType, ReaderCaps* out)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    MediaOpTable* t = table(discType);
    return t && out && t->getReaderCaps && t->getReaderCaps(context_->mediaObjects[discType], out);
}

bool CCDWriter_Impl::GetWriterCaps(std::int32_t discType, WriterCaps* out)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    MediaOpTable* t = table(discType);
    return t && out && t->getWriterCaps && t->getWriterCaps(context_->mediaObjects[discType], out);
}

// The status device.

void CCDWriter_Impl::SetClassFilter(std::int32_t messageClass, std::uint8_t filtered)
{
    if (validClass(messageClass))
        classFilters_[messageClass] = filtered;
}

std::uint8_t CCDWriter_Impl::GetClassFilter(std::int32_t messageClass)
{
    return validClass(messageClass) ? classFilters_[messageClass] : 0;
}

bool CCDWriter_Impl::IsFiltered(std::int32_t messageId)
{
    const std::int32_t c = statusDevices_ ? statusDevices_->GetMessageClass(messageId) : -1;
    return validClass(c) && classFilters_[c] != 0;
}

void CCDWriter_Impl::Message(std::int32_t context1, std::int32_t context2, std::int32_t messageId,
                             IProperties* parameters)
{
    if (statusDevices_ && !IsFiltered(messageId))
        statusDevices_->Message(sender(), context1, context2, messageId, parameters);
}

void CCDWriter_Impl::SetProgress(std::int32_t kind, std::int32_t percent)
{
    if (statusDevices_)
        statusDevices_->SetProgress(sender(), kind, percent);
}

void CCDWriter_Impl::SetProgress2(std::int32_t kind, std::int32_t percent)
{
    if (statusDevices_)
        statusDevices_->SetProgress2(sender(), kind, percent);
}

bool CCDWriter_Impl::IsAborted(std::int32_t kind)
{
    return statusDevices_ && statusDevices_->IsAborted(sender(), kind);
}

IProperties* CCDWriter_Impl::CreateProperties()
{
    return ORBX_CreateProperties();
}

void CCDWriter_Impl::SetSpeed(std::int32_t kind, std::uint64_t value)
{
    if (statusDevices_)
        statusDevices_->SetSpeed(sender(), kind, value);
}

} // namespace orbx

#include "disc/DriveObjectFactory.h"

#include <new>

namespace orbx {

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
