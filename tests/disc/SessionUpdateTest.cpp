// A re-layout that cannot enter a session: the disc's model cannot be loaded again from the
// disc's information, or the re-layout fails inside a track's own setter. The session's
// operations answer null or false with a last error, keep nothing half made, and the host
// never sees the exception.
#include "TrackTestSupport.h"

#include "device/CCDInfo_Impl.h"
#include "device/CDInfoRecord.h"
#include "disc/CSessionDescriptor2STStruct.h"
#include "disc/CSession_Impl.h"
#include "orbx/IRawTrack.h"
#include "orbx/MessageId.h"
#include "driver/SessionLayout.h"
#include "orbx/ISessionTrackModel.h"
#include "trackmodel/SessionTrackModelFactories.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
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
        if (failWhen && failWhen())
            throw std::bad_alloc();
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
    // When set and true, the re-layout throws before it touches anything.
    std::function<bool()> failWhen;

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

// A blank CD-R's disc laid out as the disc object lays it out, with one session being
// prepared.
struct PreparedDisc {
    tracktest::TalkingDrive drive;
    LayingDisc disc{&drive};
    Ref<orbx::ISessionTrackModel> model = Ref<orbx::ISessionTrackModel>::adopt(orbx::CreateBlankDiscSessionTrackModel(1));
    orbx::CSessionDescriptor2STStruct* holder = new orbx::CSessionDescriptor2STStruct(1);
    orbx::CSession_Impl* session = nullptr;

    PreparedDisc()
    {
        model->SetCapacity(333000);
        disc.model = model.get();
        disc.holder = holder;
        session = new orbx::CSession_Impl(&disc, model.get(), model->AppendSession(), holder, false);
        disc.sessions = {session};
    }
    ~PreparedDisc()
    {
        disc.sessions.clear();
        session->Disown();
        session->Release();
        holder->Release();
    }
    // Whether the session's first track exists and passes the test.
    template <class Test> bool firstTrack(Test test)
    {
        Ref<orbx::ITrackInternal> t = Ref<orbx::ITrackInternal>::adopt(session->GetTrackInternal(0));
        return t && test(t.get());
    }
};

bool formatted(orbx::ITrackInternal* t) { return t->GetSectorFormat() != -1; }
bool carriesData(orbx::ITrackInternal* t) { return bool(Ref<orbx::IReadStream>::adopt(t->GetReadStream())); }

// The track's setters, called by the session, let a failed re-layout through to the session's
// own operation: the track whose format cannot be laid out is dropped, and content whose
// track data cannot be laid out is refused with the last error rather than taken.
TEST(SessionUpdate, AFailedReLayoutInsideATrackSetterFailsTheSessionsOperation)
{
    {
        PreparedDisc d;
        // The track's first layout succeeds; its format's does not.
        d.disc.failWhen = [&] { return d.firstTrack(formatted); };
        ORBX_SetLastError(0, nullptr);
        EXPECT_EQ(d.session->CreateTrack(1, orbx::iid::Track), nullptr);
        EXPECT_EQ(ORBX_GetLastError(), orbx::MessageId::MemoryAllocationFailed);
        EXPECT_EQ(d.session->GetTrackCount(), 0) << "the track is not kept";
    }

    // Content of one mode-1 track: the layout fails once the track has its data.
    orbx::SessionLayoutPtr record = orbx::MakeDefaultLayout(1);
    record->readMode = 4;
    record->blockSize = 2048;
    record->track(0) = {1, 150, 0, 300, 8, 4, 1};
    const disctest::Bytes data = disctest::patternBlocks(450, 2048);
    Ref<orbx::IReadStream> bytes = disctest::bytesOver(data);
    for (bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "the layout fails" : "the layout succeeds");
        PreparedDisc d;
        if (fails)
            d.disc.failWhen = [&] { return d.firstTrack(carriesData); };
        ORBX_SetLastError(0, nullptr);
        EXPECT_EQ(d.session->SetContent(bytes.get(), record.get()), !fails);
        EXPECT_EQ(ORBX_GetLastError(), fails ? orbx::MessageId::MemoryAllocationFailed : 0);
        if (!fails) {
            EXPECT_TRUE(d.firstTrack(carriesData));
        }
    }
}

} // namespace
