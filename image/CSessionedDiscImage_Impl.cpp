/*
 * Stores sessions and their verifiers in two parallel lists and hands them out by index, with a
 * reference for the caller. CreateVerifier builds a verifier from a session's data but does not
 * store it; the caller passes it to AddSession together with the session.
 */
#include "image/CSessionedDiscImage_Impl.h"

#include "orbx/IManager.h"
#include "orbx/OrbxExports.h"
#include "disc/SessionReadStream.h"
#include "image/CDiscImageVerifier_Impl.h"
#include "image/CSessionDesc_Impl.h"
#include "orbx/IBlockReadStream.h"

namespace orbx {

bool CSessionedDiscImage_Impl::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    // Answered here because the base class is only told of the sessioned interface number; the
    // added reference belongs to the caller.
    if (interfaceNumber == iid::DiscImage) {
        *out = static_cast<IDiscImage*>(this);
        AddRef();
        return true;
    }
    return CInterface_Impl::QueryInterface(interfaceNumber, out);
}

ISessionData* CSessionedDiscImage_Impl::GetSessionData(std::int32_t i)
{
    // The temporary Ref adds a reference that detach leaves to the caller. The index must be below
    // GetSessionCount.
    return Ref<ISessionData>(sessions_[static_cast<std::size_t>(i)]).detach();
}

IDiscImageVerifier* CSessionedDiscImage_Impl::GetVerifier(std::int32_t i)
{
    return Ref<IDiscImageVerifier>(verifiers_[static_cast<std::size_t>(i)]).detach();
}

IDiscImageVerifier* CSessionedDiscImage_Impl::CreateVerifier(ISessionData* session, double weight, IStatusDevice* sd)
{
    if (!session)
        return nullptr;
    Ref<ISessionDescriptor> descriptor = Ref<ISessionDescriptor>::adopt(session->GetDescriptor());
    if (!descriptor)
        return nullptr;
    // One mode-1 track is enough, and the search stops at the first.
    bool anyMode1 = false;
    for (std::int32_t i = 0; i < descriptor->GetTrackCount() && !anyMode1; ++i)
        anyMode1 = descriptor->GetTrackMode(i) == 1;
    if (!anyMode1)
        return nullptr;

    // The copy gives a SessionLayout record for any kind of descriptor. layout points into it, so
    // copy must outlive the last use of layout below.
    Ref<CSessionDesc_Impl> copy = Ref<CSessionDesc_Impl>::adopt(new CSessionDesc_Impl(*descriptor));
    const SessionLayout* layout = copy->GetLayout();
    Ref<IBlockReadStream> source = Ref<IBlockReadStream>::adopt(session->GetStream());
    Ref<IBlockReadStream> userData = Ref<IBlockReadStream>::adopt(
        CreateSessionReadStream(source.get(), layout, sector_format::Mode1, sd));
    Ref<IManager> manager = Ref<IManager>::adopt(ORBX_GetMan());
    if (!userData || !manager)
        return nullptr;
    // The session stream's lead-in and first pregap come before the first user block.
    std::int64_t first = std::int64_t(layout->leadInLength) + layout->track(0).pregap;
    if (first < 0)
        return nullptr;
    // Skips to the first user block, so that block 0 of the window matches start[0], the address
    // given to the verifier. With lead-in 0 and a first pregap of 150 the window begins at block
    // 150.
    Ref<IBlockReadStream> window = Ref<IBlockReadStream>::adopt(manager->CreateProjectedBlockStream(
        userData.get(), static_cast<std::uint64_t>(first), ~std::uint64_t(0), ~std::uint64_t(0), sd));
    if (!window)
        return nullptr;
    return new CDiscImageVerifier_Impl(layout->track(0).start, window.get(), read_mode::UserData, weight, sd);
}

void CSessionedDiscImage_Impl::AddSession(ISessionData* session, IDiscImageVerifier* verifier)
{
    // Both lists grow together, even for null entries, so that one index names a session and its
    // verifier.
    sessions_.emplace_back(session);
    verifiers_.emplace_back(verifier);
}

void CSessionedDiscImage_Impl::SetBaseDisc(ICDRom* disc)
{
    origin_.SetBaseDisc(disc);
}

void CSessionedDiscImage_Impl::RemoveAllSessions()
{
    // The origin data, such as the base disc, is kept.
    sessions_.clear();
    verifiers_.clear();
    imageFlag_ = true;
}

} // namespace orbx
