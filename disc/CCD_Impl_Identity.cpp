// What the disc object says about which disc it is: its type object, its locator and
// identity text, whether another disc object shows the same disc, and a clone that shows it
// without reading the drive again.
#include "disc/CCD_Impl.h"

#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/Ref.h"
#include "orbx/ICDInfo.h"
#include "disc/CDiscType_Impl.h"
#include "disc/DiscId.h"
#include "disc/DiscLocators.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/IQuickFilesystemInfo.h"
#include "orbx/DriveInfo.h"
#include "orbx/IFilesystemDiscInfo.h"

namespace orbx {

namespace {

DriveInfo addressOf(ICDReader* drive)
{
    DriveInfo info{};
    if (drive)
        drive->GetDeviceInfo(&info);
    return info;
}

} // namespace

IInterface* CCD_Impl::discTypeInfo(std::int32_t interfaceNumber)
{
    Hold hold(*this);
    if (!discInfo_)
        return nullptr;
    Ref<CDiscType_Impl> type = Ref<CDiscType_Impl>::adopt(
        new CDiscType_Impl(manager_, this, CDiscType_Impl::FactsOf(discInfo_, GetDiscStatus())));
    void* out = nullptr;
    type->QueryInterface(interfaceNumber, &out);
    return static_cast<IInterface*>(out);
}

IString* CCD_Impl::GetLocator(std::int32_t sectorFormat)
{
    Hold hold(*this);
    return MakeDiscLocator(drive_, sectorFormat);
}

IString* CCD_Impl::GetDiscId()
{
    Hold hold(*this);
    DiscId id;
    id.Build(this);
    return manager_ ? manager_->CreateString(id.Write().c_str(), -1) : nullptr;
}

bool CCD_Impl::MatchesDiscId(IString* text)
{
    Hold hold(*this);
    const char* narrow = text ? text->GetA() : nullptr;
    if (!narrow)
        return false;
    DiscId id;
    id.Build(this);
    return id.Matches(narrow);
}

// Two disc objects show the same disc when they sit in the same drive and the other one's
// identity read matches this one's structure.
bool CCD_Impl::IsSameDiscAs(ICDR* other)
{
    Hold hold(*this);
    if (!other)
        return false;
    Ref<ICDReader_Internal> otherDrive = Ref<ICDReader_Internal>::adopt(other->GetDrive());
    const DriveInfo theirs = addressOf(otherDrive.get());
    const DriveInfo ours = addressOf(drive_);
    if (theirs.hostAdapter != ours.hostAdapter || theirs.target != ours.target || theirs.lun != ours.lun)
        return false;
    return other->IsSameDisc(discInfoCopy_);
}

// The copy is refreshed from a clone of the structure read, so it reads nothing from the
// drive. The refresh detaches the new object first, which would drop file-system results
// handed to it before; they are handed over after it instead.
ICDR* CCD_Impl::Clone()
{
    Hold hold(*this);
    if (!requirePseudoAttached())
        return nullptr;
    DiscCreation creation;
    creation.filesystemInfoStale = filesystemInfoStale_;
    creation.detectAtAttach = detectAtAttach_;
    creation.detectOnFormattedMedia = detectOnFormattedMedia_;
    Ref<CCD_Impl> copy = Ref<CCD_Impl>::adopt(new CCD_Impl(manager_, drive_, creation));
    Ref<ICDInfo> structure = Ref<ICDInfo>::adopt(discInfoCopy_ ? discInfoCopy_->Clone() : nullptr);
    if (!structure || !copy->Refresh(structure.get(), false))
        return nullptr;
    Hold copyHold(*copy);
    for (IQuickFilesystemInfo* q : quickFilesystemInfos_) {
        q->AddRef();
        copy->quickFilesystemInfos_.push_back(q);
    }
    if (filesystemInfo_) {
        filesystemInfo_->AddRef();
        copy->filesystemInfo_ = filesystemInfo_;
    }
    copy->filesystemInfoStale_ = filesystemInfoStale_;
    copy->identityInfo_ = identityInfo_ ? identityInfo_->Clone() : nullptr;
    return copy.detach();
}

} // namespace orbx
