#include "image/SessionImages.h"

#include "orbx/Ref.h"
#include "disc/SectorFormat.h"
#include "disc/SessionReadStream.h"
#include "image/CBufferingFragmentedDiscImage.h"
#include "image/CSessionData_Impl.h"
#include "image/CSessionDesc_Impl.h"
#include "image/CSessioned2FragmentedDiscImage.h"
#include "image/CSessionedDiscImage_Impl.h"
#include "orbx/IDiscImageVerifier.h"
#include "orbx/ISessionData.h"
#include "orbx/ISessionDescriptor.h"
#include "orbx/IBlockReadStream.h"

#include <new>

#include <algorithm>

namespace orbx {

ISessionDescriptor* CreateSessionDescriptor(const SessionLayout& layout)
{
    try {
        return new CSessionDesc_Impl(&layout);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

ISessionedDiscImage* CreateSingleSessionImage(ISessionData* session, IInterface* categoryName)
{
    try {
        auto image = Ref<CSessionedDiscImage_Impl>::adopt(new CSessionedDiscImage_Impl);
        image->AddSession(session, nullptr);
        image->SetDiscCategoryName(categoryName);
        return image.detach();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

IBufferingFragmentedDiscImage* CreateReadAheadImage(IFragmentedDiscImage* source, IBuffer* buffer, IStatusDevice* sd)
{
    if (!source || !buffer)
        return nullptr;
    try {
        return new CBufferingFragmentedDiscImage(source, buffer, sd);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

IFragmentedDiscImage* CreateFragmentsOfSessions(ISessionedDiscImage* image, IStatusDevice* sd)
{
    if (!image)
        return nullptr;
    try {
        return new CSessioned2FragmentedDiscImage(image, sd);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

IFragmentedDiscImage* CreateUserDataFragmentSource(ISessionedDiscImage* image, IStatusDevice* sd)
{
    if (!image)
        return nullptr;
    try {
        auto sessions = Ref<CSessionedDiscImage_Impl>::adopt(new CSessionedDiscImage_Impl);
        const std::int32_t count = image->GetSessionCount();
        for (std::int32_t i = 0; i < count; ++i) {
            Ref<ISessionData> data = Ref<ISessionData>::adopt(image->GetSessionData(i));
            Ref<ISessionDescriptor> descriptor = data ? Ref<ISessionDescriptor>::adopt(data->GetDescriptor()) : nullptr;
            if (!descriptor)
                return nullptr;
            if (descriptor->GetReadMode() == read_mode::UserData) {
                Ref<IDiscImageVerifier> verifier = Ref<IDiscImageVerifier>::adopt(image->GetVerifier(i));
                sessions->AddSession(data.get(), verifier.get());
                continue;
            }
            auto copy = Ref<CSessionDesc_Impl>::adopt(new CSessionDesc_Impl(*descriptor));
            Ref<IBlockReadStream> stream = Ref<IBlockReadStream>::adopt(data->GetStream());
            Ref<IBlockReadStream> converted = Ref<IBlockReadStream>::adopt(
                stream ? CreateSessionReadStream(stream.get(), copy->GetLayout(), sector_format::Mode1, sd) : nullptr);
            if (!converted)
                return nullptr;
            copy->SetBlockSize(static_cast<std::int32_t>(converted->GetBlockSize()));
            copy->SetReadMode(read_mode::UserData);
            auto userData = Ref<ISessionData>::adopt(new CSessionData_Impl(copy.get(), converted.get()));
            Ref<IDiscImageVerifier> verifier =
                Ref<IDiscImageVerifier>::adopt(sessions->CreateVerifier(userData.get(), 1.0, sd));
            sessions->AddSession(userData.get(), verifier.get());
        }
        return new CSessioned2FragmentedDiscImage(sessions.get(), sd);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

IBufferingFragmentedDiscImage* CreateBufferingFragmentedDiscImage(IFragmentedDiscImage* source, IBuffer* buffer,
                                                                  IStatusDevice* sd)
{
    if (!source || !buffer)
        return nullptr;
    try {
        return new CBufferingFragmentedDiscImage(source, buffer, sd);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

SessionLayoutPtr LayoutOfDescriptor(ISessionDescriptor* d)
{
    const std::int32_t tracks = std::max(d->GetTrackCount(), 0);
    SessionLayoutPtr layout = MakeDefaultLayout(static_cast<std::uint32_t>(tracks));
    layout->readMode = d->GetReadMode();
    layout->blockSize = d->GetBlockSize();
    layout->leadInLength = d->GetLeadInLength();
    layout->leadInInfo = d->GetLeadInInfo();
    for (std::int32_t i = 0; i < tracks; ++i) {
        SessionTrackEntry& t = layout->track(static_cast<std::uint32_t>(i));
        t.trackMode = d->GetTrackMode(i);
        t.pregap = d->GetPregap(i);
        t.start = d->GetTrackStart(i);
        t.length = d->GetTrackLength(i);
        t.sectorFormat = d->GetSectorFormat(i);
        t.control = d->GetControl(i);
        t.number = d->GetTrackNumber(i);
    }
    return layout;
}

} // namespace orbx
