// A re-layout that cannot enter a session: the disc's model cannot be loaded again from the
// disc's information. The session's operations answer null or false with a last error, keep
// nothing half made, and the host never sees the exception.
#include "TrackTestSupport.h"

#include "device/CCDInfo_Impl.h"
#include "device/CDInfoRecord.h"
#include "disc/CSessionDescriptor2STStruct.h"
#include "disc/CSession_Impl.h"
#include "record/ISessionTrackModel.h"
#include "record/SessionTrackModelFactories.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using orbx::Ref;

// A disc that lays its sessions out as the disc object does: model and holder cleared, then
// every session entered again in order with the disc's information.
class LayingDisc final : public orbxtest::CDRStub {
public:
    explicit LayingDisc(orbx::ICDReader_Internal* drive) : drive_(drive) {}
    orbx::ICDReader_Internal* GetDrive() override
    {
        drive_->AddRef();
        return drive_;
    }
    orbx::IManager* GetManager() override { return disctest::manager().detach(); }
    std::int32_t GetBlockingFactor() override { return 1; }
    std::uint32_t GetMaxTransferLength() override { return 65536; }
    std::int32_t GetTrackCount() override
    {
        std::int32_t n = 0;
        for (orbx::CSession_Impl* s : sessions)
            n += s->GetTrackCount();
        return n;
    }
    void RebuildLayout() override
    {
        model->Clear();
        holder->Clear();
        for (orbx::CSession_Impl* s : sessions)
            s->Update(info);
    }
    void PrepareSessions(std::int32_t count) override
    {
        for (std::int32_t i = 0; i < count; ++i)
            sessions[std::size_t(i)]->Refit();
    }

    std::vector<orbx::CSession_Impl*> sessions;
    orbx::ISessionTrackModel* model = nullptr;
    orbx::CSessionDescriptor2STStruct* holder = nullptr;
    orbx::ICDInfo* info = nullptr;

private:
    orbx::ICDReader_Internal* drive_;
};

TEST(SessionUpdate, ADiscThatCannotBeLaidOutAgainFailsTheOperationNotTheHost)
{
    tracktest::TalkingDrive drive;
    LayingDisc disc(&drive);
    Ref<orbx::ISessionTrackModel> model = Ref<orbx::ISessionTrackModel>::adopt(orbx::CreateBlankDiscSessionTrackModel(1));
    ASSERT_TRUE(model);
    model->SetCapacity(333000);
    ASSERT_EQ(model->AppendSession(), 0);
    ASSERT_GE(model->AppendTrack(1000, 1, -1, -1), 0);
    auto* holder = new orbx::CSessionDescriptor2STStruct(1);
    // Information that names no disc type: no model can be made from it.
    orbx::CDInfoRecord record;
    record.discTypeIndex = -1;
    Ref<orbx::ICDInfo> info = Ref<orbx::ICDInfo>::adopt(new orbx::CCDInfo_Impl(record));
    disc.model = model.get();
    disc.holder = holder;
    disc.info = info.get();

    auto* recorded = new orbx::CSession_Impl(&disc, model.get(), 0, holder, true);
    auto* prepared = new orbx::CSession_Impl(&disc, model.get(), model->AppendSession(), holder, false);
    disc.sessions = {recorded, prepared};
    EXPECT_THROW(recorded->Update(info.get()), std::runtime_error);

    ORBX_SetLastError(0, nullptr);
    EXPECT_EQ(prepared->CreateTrack(1, orbx::iid::Track), nullptr);
    EXPECT_NE(ORBX_GetLastError(), 0);
    EXPECT_EQ(prepared->GetTrackCount(), 0) << "the track is not kept";
    ORBX_SetLastError(0, nullptr);
    EXPECT_FALSE(prepared->SetRawStream(nullptr));
    EXPECT_NE(ORBX_GetLastError(), 0);

    // Without the session whose model cannot be reloaded the disc lays out again and the same
    // operation succeeds.
    disc.sessions = {prepared};
    disc.RebuildLayout();
    orbx::ITrack* track = static_cast<orbx::ITrack*>(prepared->CreateTrack(1, orbx::iid::Track));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(ORBX_GetLastError(), 0);
    EXPECT_EQ(prepared->GetTrackCount(), 1);
    track->Release();

    disc.sessions.clear();
    prepared->Disown();
    recorded->Disown();
    prepared->Release();
    recorded->Release();
    holder->Release();
}

} // namespace
