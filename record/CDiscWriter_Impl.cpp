#include "record/CDiscWriter_Impl.h"

#include "core/CEnumInterfaceCollHolder.h"
#include "core/FilePathFunctions.h"
#include "orbx/IEnum.h"
#include "orbx/IManager.h"
#include "orbx/IMultiWriteStreamCreator.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "orbx/MessageId.h"
#include "core/MessageReport.h"
#include "orbx/OrbxExports.h"
#include "core/UrlFunctions.h"
#include "core/Win32.h"
#include "disc/DiscOverwriteClass.h"
#include "orbx/DriveExports.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/IDiscType.h"
#include "orbx/ISession.h"
#include "orbx/WriteOptions.h"
#include "orbx/IDiscImageVerifier.h"
#include "orbx/ISessionData.h"
#include "orbx/ISessionDescriptor.h"
#include "image/SessionImages.h"
#include "driver/SessionLayout.h"
#include "orbx/IOptionsFilter.h"
#include "orbx/ProjectExports.h"
#include "core/ProjectManager.h"
#include "orbx/IBlockReadStream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace orbx {

namespace {

constexpr const char* kOwnImageFormatId = "fileformat.discimage.orbx";
// SetTarget: plan on the given disc object instead of a copy of it.
constexpr std::uint32_t kPlanOnGivenDisc = 1;
// The track that a disc written in place gets when it has none: mode 1 data.
constexpr std::int32_t kRandomAccessTrackType = 1;
constexpr std::int32_t kRandomAccessTrackMode = 3;
// Erase modes of option EraseMode.
constexpr std::int32_t kFullErase = 2;
// The origin and kind of the writer's own error messages.
constexpr std::int32_t kOwnOrigin = 30, kKindError = 1;

Ref<IManager> projectManager()
{
    IManager* manager = ProjectManager();
    return Ref<IManager>(manager);
}

Ref<IURLSerializer> globalUrlSerializer()
{
    Ref<IURLSerializer> serializer;
    if (!ORBX_Project_GetGlobalMultiURLSerializer(iid::URLSerializer, serializer.out()))
        return {};
    return serializer;
}

Ref<IString> makeString(const std::string& text)
{
    Ref<IManager> manager = projectManager();
    return manager ? Ref<IString>::adopt(manager->CreateString(text.c_str(), -1)) : Ref<IString>();
}

std::string narrowOf(IString* s)
{
    const char* text = s ? s->GetA() : nullptr;
    return text ? text : "";
}

Ref<IDiscType> discTypeOf(ICDR* disc)
{
    Ref<IInterface> info = Ref<IInterface>::adopt(disc->GetDiscInfo(2, iid::DiscType));
    return queryAs<IDiscType>(info.get(), iid::DiscType);
}

// Whether a local file stands where a "file" URL points; false for every other URL.
bool fileExistsAt(IString* url)
{
    Ref<IString> path = Ref<IString>::adopt(FileUriToPath(url));
    return path && path->GetW() && GetFileAttributesW(path->GetW()) != INVALID_FILE_ATTRIBUTES;
}

bool isFileUrl(IString* url) { return url && UrlHasScheme(url->GetA(), "file"); }

} // namespace

CDiscWriter_Impl::CDiscWriter_Impl()
    : statusDevice_(Ref<IStatusDevice>::adopt(ORBX_GetDefaultStatusDevice())), urlSerializer_(globalUrlSerializer()),
      filterProvider_(Ref<CInternalOptionsFilterProvider>::adopt(new CInternalOptionsFilterProvider))
{
    SetImageFileURL(nullptr);
    if (urlSerializer_) {
        Ref<IString> id = makeString(kOwnImageFormatId);
        Ref<IFileFormat> own = Ref<IFileFormat>::adopt(id ? urlSerializer_->FindFormat(id.get()) : nullptr);
        SetImageFileFormat(own.get());
    }
}

CDiscWriter_Impl::~CDiscWriter_Impl()
{
    filterProvider_->SetTarget(nullptr, nullptr);
    filterProvider_.reset();
    deleteImageFile();
    for (IProjectOptimizer* o : optimizers_)
        o->Release();
}

void CDiscWriter_Impl::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CDiscWriter_Impl();
}

std::int32_t CDiscWriter_Impl::option(OptionKey key) const
{
    return options_ ? options_->GetValue(keyNumber(key)) : 0;
}

bool CDiscWriter_Impl::hasOption(OptionKey key) const { return options_ && options_->HasValue(keyNumber(key)); }

void CDiscWriter_Impl::AddProjectOptimizer(IProjectOptimizer* optimizer)
{
    if (!optimizer)
        return;
    try {
        optimizers_.push_back(optimizer);
    } catch (const std::bad_alloc&) {
        return;
    }
    optimizer->AddRef();
}

void CDiscWriter_Impl::RemoveProjectOptimizer(IProjectOptimizer* optimizer)
{
    auto it = std::find(optimizers_.begin(), optimizers_.end(), optimizer);
    if (it == optimizers_.end())
        return;
    IProjectOptimizer* found = *it;
    optimizers_.erase(it);
    found->Release();
}

// A copy of the list: a host that adds or removes while it enumerates reads on safely.
IEnum* CDiscWriter_Impl::EnumProjectOptimizers() { return EnumSnapshot(optimizers_, this); }

void CDiscWriter_Impl::SetStatusDevice(IStatusDevice* device) { statusDevice_ = Ref<IStatusDevice>(device); }

IStatusDevice* CDiscWriter_Impl::GetStatusDevice() { return Ref<IStatusDevice>(statusDevice_).detach(); }

bool CDiscWriter_Impl::SetCreator(IDiscImageCreator* creator)
{
    targetPrepared_ = false;
    if (workingDisc_ && creator && !creator->CheckTarget(workingDisc_.get()))
        return false;
    creator_ = Ref<IDiscImageCreator>(creator);
    filterProvider_->SetTarget(creator_.get(), pristineDisc_.get());
    return true;
}

bool CDiscWriter_Impl::SetTarget(ICDR* disc, std::uint32_t flags)
{
    if (disc) {
        if (creator_ && !creator_->CheckTarget(disc))
            return false;
        if ((flags & kPlanOnGivenDisc) && disc->GetFirstWritableSession() >= 0)
            return false;
    }
    targetPrepared_ = false;
    workingDisc_.reset();
    pristineDisc_.reset();
    if (!disc)
        return true;
    workingDisc_ = (flags & kPlanOnGivenDisc) ? Ref<ICDR>(disc) : Ref<ICDR>::adopt(disc->Clone());
    // A target that cannot be copied is no target: answering true would leave none.
    if (!workingDisc_)
        return false;
    pristineDisc_ = Ref<ICDR>::adopt(workingDisc_->Clone());
    Ref<ICDReader_Internal> reader = Ref<ICDReader_Internal>::adopt(workingDisc_->GetDrive());
    drive_ = queryAs<ICDWriter>(reader.get(), iid::CDWriter);
    // The options are judged on the disc as it is in the drive: the working disc gets the
    // image's sessions planned on it, and an erasable disc that holds them reads as one to
    // erase first, which would hold back a test write of a blank CD-RW.
    filterProvider_->SetTarget(creator_.get(), pristineDisc_.get());
    return true;
}

IOptionsFilterProvider* CDiscWriter_Impl::GetOptionsFilterProvider()
{
    IOptionsFilterProvider* face = filterProvider_.get();
    face->AddRef();
    return face;
}

void CDiscWriter_Impl::SetOptions(IOptions* options) { options_ = Ref<IOptions>(options); }

IOptions* CDiscWriter_Impl::GetOptions() { return Ref<IOptions>(options_).detach(); }

void CDiscWriter_Impl::SetURLSerializer(IURLSerializer* serializer) { urlSerializer_ = Ref<IURLSerializer>(serializer); }

IURLSerializer* CDiscWriter_Impl::GetURLSerializer() { return Ref<IURLSerializer>(urlSerializer_).detach(); }

IFileFormat* CDiscWriter_Impl::GetImageFileFormat() { return Ref<IFileFormat>(imageFileFormat_).detach(); }

Ref<IString> CDiscWriter_Impl::mainExtension(IFileFormat* format)
{
    Ref<IEnum> extensions = Ref<IEnum>::adopt(format->GetExtensions());
    if (!extensions || !extensions->HasMore())
        return {};
    Ref<IInterface> first = Ref<IInterface>::adopt(extensions->Next(iid::String));
    return queryAs<IString>(first.get(), iid::String);
}

void CDiscWriter_Impl::SetImageFileFormat(IFileFormat* format)
{
    imageFileFormat_ = Ref<IFileFormat>(format);
    if (!format || !imageFileUrl_)
        return;
    Ref<IString> extension = mainExtension(format);
    if (!extension)
        return;
    const std::string ext = narrowOf(extension.get());
    std::string url = narrowOf(imageFileUrl_.get());
    const std::size_t last = url.rfind(ext);
    if (!ext.empty() && last != std::string::npos && last == url.size() - ext.size())
        return;
    // The extension of the file name: a point in a folder's name is none.
    const std::size_t point = url.rfind('.');
    const std::size_t separator = url.find_last_of("/\\");
    if (point != std::string::npos && (separator == std::string::npos || point > separator))
        url.erase(point);
    url += ext;
    if (Ref<IString> made = makeString(url))
        imageFileUrl_ = std::move(made);
}

void CDiscWriter_Impl::SetImageFileURL(IString* url)
{
    if (url) {
        imageFileUrl_ = Ref<IString>(url);
        return;
    }
    imageFileUrl_.reset();
    Ref<IManager> manager = projectManager();
    if (!manager)
        return;
    Ref<IString> temp = Ref<IString>::adopt(manager->GetTempFileName());
    if (temp)
        imageFileUrl_ = Ref<IString>::adopt(manager->PathToFileUrl(temp.get()));
}

IString* CDiscWriter_Impl::GetImageFileURL() { return Ref<IString>(imageFileUrl_).detach(); }

void CDiscWriter_Impl::dropImage()
{
    image_.reset();
    sessionedView_.reset();
    fragmentedView_.reset();
}

bool CDiscWriter_Impl::takeImage(Ref<IDiscImage> image)
{
    Ref<ISessionedDiscImage> sessioned = queryAs<ISessionedDiscImage>(image.get(), iid::SessionedDiscImage);
    Ref<IFragmentedDiscImage> fragmented = queryAs<IFragmentedDiscImage>(image.get(), iid::FragmentedDiscImage);
    dropImage();
    if (!sessioned && !fragmented)
        return false;
    image_ = std::move(image);
    sessionedView_ = std::move(sessioned);
    fragmentedView_ = std::move(fragmented);
    return true;
}

bool CDiscWriter_Impl::CreateImage()
{
    if (!creator_)
        return false;
    Ref<IDiscImage> made = Ref<IDiscImage>::adopt(creator_->CreateDiscImage());
    if (!made)
        return false;
    return takeImage(std::move(made));
}

IDiscImage* CDiscWriter_Impl::GetImage() { return Ref<IDiscImage>(image_).detach(); }

bool CDiscWriter_Impl::ShouldErase()
{
    if (options_ && option(OptionKey::EraseMode) != 0)
        return true;
    return creator_ && workingDisc_ && creator_->NeedsErase(workingDisc_.get());
}

bool CDiscWriter_Impl::Erase(bool* notBlankAfter)
{
    const bool quick = !options_ || option(OptionKey::EraseMode) != kFullErase;
    if (!workingDisc_ || !drive_)
        return false;
    if (!drive_->EraseDisc(workingDisc_.get(), quick ? 1 : 0))
        return false;
    ORBX_ClearDiscCacheByDrive(drive_.get());
    if (notBlankAfter) {
        std::int32_t error = 0;
        Ref<ICDR> made = Ref<ICDR>::adopt(drive_->CreateDisc(0, &error));
        Ref<ICDR> fresh = queryAs<ICDR>(made.get(), iid::CDR);
        *notBlankAfter = !fresh || !fresh->IsBlank();
    }
    return true;
}

bool CDiscWriter_Impl::ShouldWriteImageFile()
{
    if (options_ && option(OptionKey::WriteImageFile) != 0)
        return true;
    return creator_ && creator_->NeedsImageFile(workingDisc_.get());
}

bool CDiscWriter_Impl::WriteImageFile()
{
    targetPrepared_ = false;
    if (!image_ || !imageFileUrl_)
        return false;
    // A partly written file of the writer's own is deleted by Reset; a file that stood at
    // the URL before is the host's, and a failed save must not make Reset delete it.
    if (isFileUrl(imageFileUrl_.get()) && !fileExistsAt(imageFileUrl_.get()))
        imageFileWritten_ = true;
    Ref<IURLSerializer> serializer = globalUrlSerializer();
    if (!serializer)
        return false;
    Ref<IString> formatId = imageFileFormat_ ? Ref<IString>::adopt(imageFileFormat_->GetId()) : Ref<IString>();
    if (!serializer->Save(image_.get(), imageFileUrl_.get(), formatId.get(), statusDevice_.get()))
        return false;
    imageFileWritten_ = true;
    Ref<IInterface> loaded =
        Ref<IInterface>::adopt(serializer->Load(imageFileUrl_.get(), iid::DiscImage, nullptr, nullptr));
    Ref<IDiscImage> image = queryAs<IDiscImage>(loaded.get(), iid::DiscImage);
    if (!image)
        return false;
    return takeImage(std::move(image));
}

void CDiscWriter_Impl::replaceWorkingDisc(ICDR* from)
{
    Ref<ICDR> fresh = Ref<ICDR>::adopt(from ? from->Clone() : nullptr);
    if (fresh)
        workingDisc_ = std::move(fresh);
}

bool CDiscWriter_Impl::planSessions()
{
    const std::int32_t sessions = sessionedView_->GetSessionCount();
    for (std::int32_t i = 0; i < sessions; ++i) {
        Ref<ISession> session = Ref<ISession>::adopt(workingDisc_->CreateSession());
        Ref<ISessionData> data = Ref<ISessionData>::adopt(sessionedView_->GetSessionData(i));
        Ref<ISessionDescriptor> descriptor = data ? Ref<ISessionDescriptor>::adopt(data->GetDescriptor()) : nullptr;
        Ref<IBlockReadStream> stream = data ? Ref<IBlockReadStream>::adopt(data->GetStream()) : nullptr;
        if (!session || !descriptor || !stream)
            return false;
        SessionLayoutPtr layout = LayoutOfDescriptor(descriptor.get());
        if (!session->SetBlockContent(stream.get(), layout.get()))
            return false;
    }
    return true;
}

bool CDiscWriter_Impl::PrepareTarget()
{
    if (!workingDisc_ || !options_)
        return false;
    if (targetPrepared_ && workingDisc_->IsAttached())
        return true;
    targetPrepared_ = false;
    if (!workingDisc_->IsAttached())
        replaceWorkingDisc(pristineDisc_.get());
    else if (workingDisc_->GetFirstWritableSession() >= 0)
        replaceWorkingDisc(workingDisc_.get());
    if (!discTypeOf(workingDisc_.get()))
        return false;

    if (GetDiscOverwriteClass(workingDisc_.get()) != OverwriteClass::Sequential) {
        // Written in place: one session of one track, planned again on every call.
        if (workingDisc_->GetSessionCount() == 0) {
            Ref<ISession> session = Ref<ISession>::adopt(workingDisc_->CreateSession());
            if (!session)
                return false;
            Ref<IInterface> track =
                Ref<IInterface>::adopt(session->CreateTrack(kRandomAccessTrackType, kRandomAccessTrackMode));
            if (!track)
                return false;
        }
        return true;
    }

    if (!sessionedView_)
        return false;
    workingDisc_->SetFinalized(sessionedView_->GetImageFlag());
    const bool planned = planSessions();
    if (hasOption(OptionKey::WriteMode) && finalisesDisc(option(OptionKey::WriteMode)))
        workingDisc_->SetFinalized(true);
    // A plan that does not fit is tried finalised, which needs no room kept for closing.
    if (workingDisc_->GetFreeBlocks() < 0 && workingDisc_->CanBeWritten()) {
        workingDisc_->SetFinalized(true);
        if (workingDisc_->GetFreeBlocks() < 0)
            workingDisc_->SetFinalized(false);
    }
    if (!workingDisc_->CanBeWritten() && workingDisc_->GetSessionCount() == 1)
        workingDisc_->SetMultisession(false);
    if (!planned) {
        replaceWorkingDisc(workingDisc_.get());
        return false;
    }
    targetPrepared_ = true;
    return true;
}

ICDR* CDiscWriter_Impl::GetTarget() { return Ref<ICDR>(workingDisc_).detach(); }

std::int32_t CDiscWriter_Impl::GetBufferSize()
{
    if (const std::int32_t size = option(OptionKey::BufferSize); size != 0)
        return size;
    Ref<IOptionsFilter> filter = Ref<IOptionsFilter>::adopt(filterProvider_->GetOptionsFilter());
    std::int32_t fallback = 0;
    if (filter && filter->GetDefault(keyNumber(OptionKey::BufferSize), &fallback))
        return fallback;
    return 0;
}

void CDiscWriter_Impl::BuildWriteRequest(WriteOptions& request)
{
    std::memset(&request, 0, sizeof request);
    auto presentAndZero = [this](OptionKey key) -> std::uint8_t { return hasOption(key) && option(key) == 0; };
    const std::int32_t writeMode = option(OptionKey::WriteMode);
    request.discAtOnce = !isTrackAtOnce(writeMode);
    request.underrunProtectionOff = presentAndZero(OptionKey::UnderrunProtection);
    request.keepDisc = presentAndZero(OptionKey::EjectAfterWrite);
    request.skipWriteCheck = presentAndZero(OptionKey::CheckBeforeWrite);
    request.skipLostTest = presentAndZero(OptionKey::CheckDiscChange);
    request.lockTray = option(OptionKey::LockTray) != 0;
    request.bufferBytes = GetBufferSize();
    request.noErrorFill = presentAndZero(OptionKey::ZeroFillOnReadError);
    const std::int32_t discType = workingDisc_ ? workingDisc_->GetDiscType() : -1;
    request.speedFactor = option(OptionKey::WriteSpeed);
    if (hasOption(OptionKey::WriteSpeedKBS)) {
        request.speedKBs = option(OptionKey::WriteSpeedKBS);
        request.speedFactor = static_cast<std::int32_t>(ORBX_KBSSpeedToXSpeed(request.speedKBs, discType));
    }
    if (hasOption(OptionKey::SessionReadMode)) {
        request.readMode = option(OptionKey::SessionReadMode);
    } else {
        Ref<IDiscType> type = workingDisc_ ? discTypeOf(workingDisc_.get()) : Ref<IDiscType>();
        request.readMode = type && type->GetCategory() == 0 ? 0 : 4;
    }
    const bool forceCalibration = option(OptionKey::ForceCalibration) != 0;
    if (workingDisc_ && workingDisc_->GetLayerCount() > 1 && request.discAtOnce && workingDisc_->GetSessionCount() == 1) {
        std::int64_t layerBreak = workingDisc_->GetLastSessionEnd() / 2;
        if (forceCalibration)
            layerBreak = std::max(layerBreak, workingDisc_->GetLayerSize(0));
        request.layerBreak = static_cast<std::uint64_t>(layerBreak);
    }
    request.forceCalibration = forceCalibration;
}

bool CDiscWriter_Impl::ShouldSimulate() { return option(OptionKey::Simulate) != 0; }

bool CDiscWriter_Impl::Simulate()
{
    if (!PrepareTarget() || !drive_)
        return false;
    // The drive would record such a disc for real whatever the request says: refused before
    // it is used.
    if (!filterProvider_->AllowsSimulation()) {
        reportMessage(statusDevice_.get(), kOwnOrigin, kKindError, MessageId::SimulationNotPossible,
                      {{"DT", PropertyType::Int, static_cast<std::uint32_t>(workingDisc_->GetDiscType())}});
        return false;
    }
    WriteOptions request;
    BuildWriteRequest(request);
    request.simulate = 1;
    if (!drive_->CanDiscBeWritten(workingDisc_.get(), &request, 0))
        return false;
    const bool written = drive_->WriteDisc(workingDisc_.get(), &request);
    ORBX_ClearDiscCacheByDrive(drive_.get());
    return written;
}

bool CDiscWriter_Impl::ShouldWriteDisc() { return option(OptionKey::WriteDisc) != 0; }

bool CDiscWriter_Impl::ShouldVerify()
{
    if (option(OptionKey::Verify) == 0)
        return false;
    // Only a sessioned view tells without reading: walking a fragmented view's queue would
    // move the cursor that the write and the verification take.
    if (!sessionedView_)
        return true;
    const std::int32_t sessions = sessionedView_->GetSessionCount();
    for (std::int32_t i = 0; i < sessions; ++i)
        if (Ref<IDiscImageVerifier>::adopt(sessionedView_->GetVerifier(i)))
            return true;
    return false;
}

void CDiscWriter_Impl::deleteImageFile()
{
    if (imageFileWritten_ && imageFileUrl_) {
        Ref<IManager> manager = projectManager();
        Ref<IMultiWriteStreamCreator> files =
            manager ? queryAs<IMultiWriteStreamCreator>(manager.get(), iid::MultiWriteStreamCreator) : nullptr;
        if (files)
            files->DeleteUrl(imageFileUrl_.get());
    }
    imageFileWritten_ = false;
}

bool CDiscWriter_Impl::Reset()
{
    deleteImageFile();
    targetPrepared_ = false;
    dropImage();
    readAhead_.reset();
    return true;
}

} // namespace orbx
