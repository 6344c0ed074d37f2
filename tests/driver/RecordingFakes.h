#pragma once
// The disc, session and track objects that the drive object hands to the recording media
// operations, as the tests' own: a disc with its close flag, session count and session
// format; a session with its number, layout record and tracks; a track with the values a
// layout entry gives it. Every slot the operations do not ask answers nothing.
#include <cstdint>
#include <vector>

#include "orbx/InterfaceNumbers.h"
#include "orbx/ISession.h"
#include "orbx/ITrack.h"
#include "driver/SessionLayout.h"
#include "tests/support/CDRStub.h"

namespace rectest {

class FakeDisc final : public orbxtest::CDRStub {
public:
    bool IsFinalized() override { return finalized; }
    std::int32_t GetSessionCount() override { return sessionCount; }
    std::int32_t GetSessionFormat() override { return sessionFormat; }
    std::int64_t GetLastSessionEnd() override { return lastSessionEnd; }
    void DeletingDestructor(std::uint32_t) override {}

    bool finalized = true;
    std::int32_t sessionCount = 1;
    std::int32_t sessionFormat = 0;
    std::int64_t lastSessionEnd = 0;
};

class FakeSession;

// One track; its raw view (interface 24) answers with the same object.
class FakeTrack final : public orbx::ITrack {
public:
    FakeTrack(FakeSession* session, const orbx::SessionTrackEntry& entry, std::int64_t blockSize)
        : session_(session), entry_(entry), blockSize_(blockSize)
    {
        sectorFormat = entry.trackMode == 3 ? -3 : entry.sectorFormat;
    }

    std::int32_t AddRef() override { return ++count; }
    std::int32_t Release() override { return --count; }
    bool QueryInterface(std::int32_t n, void** out) override
    {
        const bool mine = n == 0 || n == orbx::iid::Track || n == orbx::iid::RawTrack;
        *out = mine ? static_cast<orbx::ITrack*>(this) : nullptr;
        if (mine)
            AddRef();
        return mine;
    }
    bool IsReserved3() override { return false; }
    bool IsReserved4() override { return false; }
    std::int32_t GetReserved5() override { return 0; }
    std::int32_t GetTrackNumber() override { return entry_.number; }
    void GetLengthMSF(std::uint32_t*, std::uint32_t*, std::uint32_t*) override {}
    std::int64_t GetLength() override { return entry_.length; }
    void GetStartMSF(std::uint32_t*, std::uint32_t*, std::uint32_t*) override {}
    std::int64_t GetStart() override { return entry_.start; }
    std::int32_t GetTrackType() override { return type ? type : entry_.trackMode; }
    bool IsAudio() override { return (entry_.control & 4) == 0; }
    bool IsData() override { return (entry_.control & 12) == 4; }
    bool IsReserved14() override { return false; }
    bool IsRecorded() override { return false; }
    orbx::IReadStream* GetReadStream() override { return nullptr; }
    orbx::IBlockReadStream* GetBlockReadStream() override { return nullptr; }
    std::int64_t GetBlockSize() override { return blockSize_; }
    std::int64_t GetReserved19() override { return 0; }
    std::int64_t GetPregap() override { return entry_.pregap; }
    std::int32_t GetControl() override { return entry_.control; }
    orbx::ICDRom* GetDisc() override;
    orbx::ISession* GetSession() override;
    std::int32_t GetSectorFormat() override { return sectorFormat; }
    bool SetPregap(std::int64_t) override { return false; }
    bool CanSetPregap(std::int64_t) override { return false; }
    bool SetReadErrorMode(std::int32_t) override { return true; }
    std::int32_t GetNativeSectorFormat() override { return sectorFormat; }
    orbx::IString* GetLocator() override { return nullptr; }
    orbx::IString* GetLocatorInFormat(std::int32_t) override { return nullptr; }
    bool RebuildStreams() override { return false; }

    std::int32_t count = 1;
    std::int32_t sectorFormat;
    std::int32_t type = 0;  // 0: the entry's track mode

private:
    FakeSession* session_;
    orbx::SessionTrackEntry entry_;
    std::int64_t blockSize_;
};

class FakeSession final : public orbx::ISession {
public:
    FakeSession(FakeDisc* disc, orbx::SessionLayoutPtr layout, std::int32_t number = 1)
        : disc(disc), layout(std::move(layout)), number(number)
    {
        for (std::int32_t i = 0; i < this->layout->trackCount; ++i)
            tracks.emplace_back(this, this->layout->track(static_cast<std::uint32_t>(i)), this->layout->blockSize);
    }

    std::int32_t AddRef() override { return ++count; }
    std::int32_t Release() override { return --count; }
    bool QueryInterface(std::int32_t n, void** out) override
    {
        const bool mine = n == 0 || n == orbx::iid::Session;
        *out = mine ? static_cast<orbx::ISession*>(this) : nullptr;
        if (mine)
            AddRef();
        return mine;
    }
    orbx::ICDR* GetDisc() override
    {
        disc->AddRef();
        return disc;
    }
    bool IsRecorded() override { return false; }
    std::int32_t GetNumber() override { return number; }
    std::int32_t GetTrackCount() override { return static_cast<std::int32_t>(tracks.size()); }
    orbx::ITrack* GetTrack(std::int32_t index) override
    {
        tracks[static_cast<std::size_t>(index)].AddRef();
        return &tracks[static_cast<std::size_t>(index)];
    }
    orbx::ITrack* GetTrackByNumber(std::int32_t n) override
    {
        for (FakeTrack& t : tracks)
            if (t.GetTrackNumber() == n) {
                t.AddRef();
                return &t;
            }
        return nullptr;
    }
    orbx::IReadStream* CreateReadStream(std::int32_t) override { return nullptr; }
    orbx::IBlockReadStream* CreateBlockReadStream(std::int32_t) override { return nullptr; }
    orbx::IReadStream* CreateAlternateReadStream(std::int32_t) override { return nullptr; }
    orbx::IBlockReadStream* CreateAlternateBlockReadStream(std::int32_t) override { return nullptr; }
    std::int32_t GetSubChannelMode() override { return 0; }
    std::int32_t GetSectorFormatBlockSize(std::int32_t) override { return 2352; }
    // Whole sectors for read modes 0 and 2, user data otherwise.
    std::int32_t GetReadModeBlockSize(std::int32_t mode) override { return mode == 0 || mode == 2 ? 2352 : 2048; }
    const orbx::SessionLayout* GetLayout() override { return layout.get(); }
    std::int64_t GetStart() override { return layout->trackCount ? layout->track(0).start : 0; }
    std::int64_t GetLength() override { return 0; }
    orbx::IString* GetLocator(std::int32_t) override { return nullptr; }
    orbx::IInterface* CreateTrack(std::int32_t, std::int32_t) override { return nullptr; }
    bool MoveTrackBeforeTrack(orbx::ITrack*, orbx::ITrack*) override { return false; }
    bool RemoveTrack(orbx::ITrack*) override { return false; }
    bool SetRawStream(orbx::IReadStream*) override { return false; }
    bool SetSubChannelMode(std::int32_t) override { return false; }
    bool SetContent(orbx::IReadStream*, const orbx::SessionLayout*) override { return false; }
    bool SetBlockContent(orbx::IBlockReadStream*, const orbx::SessionLayout*) override { return false; }
    void DeletingDestructor(std::uint32_t) override {}

    FakeTrack& track(std::size_t i) { return tracks[i]; }

    std::int32_t count = 1;
    FakeDisc* disc;
    orbx::SessionLayoutPtr layout;
    std::int32_t number;
    std::vector<FakeTrack> tracks;
};

inline orbx::ICDRom* FakeTrack::GetDisc()
{
    session_->disc->AddRef();
    return session_->disc;
}

inline orbx::ISession* FakeTrack::GetSession()
{
    session_->AddRef();
    return session_;
}

// A layout of one track: type, pregap, start, length, sector format and control; number 1.
inline orbx::SessionLayoutPtr OneTrackLayout(std::int32_t mode, std::int32_t pregap, std::int32_t start,
                                             std::int32_t length, std::int32_t sectorFormat, std::int32_t control,
                                             std::int32_t blockSize)
{
    orbx::SessionLayoutPtr layout = orbx::MakeDefaultLayout(1);
    layout->blockSize = blockSize;
    layout->track(0) = {mode, pregap, start, length, sectorFormat, control, 1};
    return layout;
}

} // namespace rectest
