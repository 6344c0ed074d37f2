#include "fs/CISOFilesystem.h"

#include "core/ErrorBoundary.h"
#include "orbx/IManager.h"
#include "orbx/ITrack.h"
#include "fs/CNameConverterFactory.h"
#include "fs/ISOVolumeFactory.h"
#include "orbx/IReadStream.h"

namespace orbx {

IVolume* CISOFilesystem::AttachVolume(IReadStream* stream, IStatusDevice* status)
{
    return AttachVolumeAt(stream, 0, status);
}

IVolume* CISOFilesystem::AttachVolumeAt(IReadStream* stream, std::uint32_t startAddress, IStatusDevice* status)
{
    return guarded<IVolume*>(nullptr, [&]() -> IVolume* {
        AttachedVolumeParts parts;
        if (!ReadAttachedVolumeParts(stream, startAddress, parts))
            return nullptr;
        return MakeAttachedISOVolume(manager_.get(), status, this, stream, std::move(parts), flags_, startAddress);
    });
}

IVolume* CISOFilesystem::AttachTrackVolume(ITrack* area, IStatusDevice* status)
{
    if (!area || !area->IsRecorded())
        return nullptr;
    Ref<IReadStream> stream = Ref<IReadStream>::adopt(area->GetReadStream());
    if (!stream)
        return nullptr;
    return AttachVolumeAt(stream.get(), std::uint32_t(area->GetStart()), status);
}

IVolume* CISOFilesystem::CreateTrackVolume(ITrack* area, IStatusDevice* status)
{
    if (!area || area->IsRecorded())
        return nullptr;
    return guarded<IVolume*>(nullptr, [&] {
        return MakeNewISOVolume(manager_.get(), status, this, flags_, std::uint32_t(area->GetStart()));
    });
}

IVolume* CISOFilesystem::CreateVolume(IStatusDevice* status)
{
    return guarded<IVolume*>(nullptr, [&] { return MakeNewISOVolume(manager_.get(), status, this, flags_, 0); });
}

void CISOFilesystem::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CISOFilesystem();
}

INameConverterFactory* CISOFilesystem::makeFactory(int kind)
{
    return guarded<INameConverterFactory*>(nullptr, [&] {
        return new CNameConverterFactory(manager_.get(), NameConverterKind(kind));
    });
}

INameConverterFactory* CISOFilesystem::CreateLevel1NameConverterFactory() { return makeFactory(int(NameConverterKind::Level1)); }
INameConverterFactory* CISOFilesystem::CreateLevel2NameConverterFactory() { return makeFactory(int(NameConverterKind::Level2)); }
INameConverterFactory* CISOFilesystem::CreateRomeoNameConverterFactory() { return makeFactory(int(NameConverterKind::Romeo)); }
INameConverterFactory* CISOFilesystem::CreateJolietNameConverterFactory() { return makeFactory(int(NameConverterKind::Joliet)); }
INameConverterFactory* CISOFilesystem::CreateJolietRestrictedNameConverterFactory()
{
    return makeFactory(int(NameConverterKind::JolietRestricted));
}
INameConverterFactory* CISOFilesystem::CreateNullNameConverterFactory() { return makeFactory(int(NameConverterKind::Null)); }
INameConverterFactory* CISOFilesystem::CreateUDFRestrictedNameConverterFactory()
{
    return makeFactory(int(NameConverterKind::UDFRestricted));
}

IManager* CISOFilesystem::GetManager()
{
    if (manager_)
        manager_->AddRef();
    return manager_.get();
}

} // namespace orbx
