/*
 * Hands code under test a session and a track whose answers come partly from public fields that
 * the test sets. A track leads to its session through GetSession and a session to its disc through
 * GetDisc, and both getters add a reference for the caller, as a successful QueryInterface does.
 * The stubs only borrow those two pointers, so the objects behind them must outlive their use.
 * Release merely lowers a number, so a test can read count afterwards to see whether the code gave
 * back what it took.
 */
#pragma once
// A session and a track for tests that hand an orbx::ISession or orbx::ITrack to code under
// test: every slot answers nothing (0, false or null) and changes nothing; a test sets the
// few values it needs. The reference counts are the stubs' own; both live on the stack or
// in the test's fixture and are never freed through Release.
#include "orbx/ICDR.h"
#include "orbx/ISession.h"
#include "orbx/ITrack.h"

namespace orbxtest {

// The count starts at 1 for the test's own reference, so code that balances its calls leaves it at
// 1. The track slots stay empty, so code that walks the tracks finds none.
class SessionStub : public orbx::ISession {
public:
    std::int32_t AddRef() override { return ++count; }
    std::int32_t Release() override { return --count; }
    // Interface numbers 0 and 4 both yield this session with a reference added. Another number
    // sets the result to null and leaves the count alone. From a count of 1, asking for 4 leaves
    // 2, and the caller owes one Release.
    bool QueryInterface(std::int32_t n, void** out) override
    {
        *out = n == 0 || n == 4 ? static_cast<orbx::ISession*>(this) : nullptr;
        if (*out)
            AddRef();
        return *out != nullptr;
    }
    // The reference is added for the caller, who must release it; without it that Release would
    // take one held by the disc's owner. With no disc set the answer is null.
    orbx::ICDR* GetDisc() override
    {
        if (disc)
            disc->AddRef();
        return disc;
    }
    bool IsRecorded() override { return false; }
    std::int32_t GetNumber() override { return number; }
    std::int32_t GetTrackCount() override { return 0; }
    orbx::ITrack* GetTrack(std::int32_t) override { return nullptr; }
    orbx::ITrack* GetTrackByNumber(std::int32_t) override { return nullptr; }
    orbx::IReadStream* CreateReadStream(std::int32_t) override { return nullptr; }
    orbx::IBlockReadStream* CreateBlockReadStream(std::int32_t) override { return nullptr; }
    orbx::IReadStream* CreateAlternateReadStream(std::int32_t) override { return nullptr; }
    orbx::IBlockReadStream* CreateAlternateBlockReadStream(std::int32_t) override { return nullptr; }
    std::int32_t GetSubChannelMode() override { return 0; }
    std::int32_t GetSectorFormatBlockSize(std::int32_t) override { return 0; }
    std::int32_t GetReadModeBlockSize(std::int32_t) override { return 0; }
    const orbx::SessionLayout* GetLayout() override { return nullptr; }
    std::int64_t GetStart() override { return start; }
    std::int64_t GetLength() override { return 0; }
    orbx::IString* GetLocator(std::int32_t) override { return nullptr; }
    orbx::IInterface* CreateTrack(std::int32_t, std::int32_t) override { return nullptr; }
    bool MoveTrackBeforeTrack(orbx::ITrack*, orbx::ITrack*) override { return false; }
    bool RemoveTrack(orbx::ITrack*) override { return false; }
    bool SetRawStream(orbx::IReadStream*) override { return false; }
    bool SetSubChannelMode(std::int32_t) override { return false; }
    bool SetContent(orbx::IReadStream*, const orbx::SessionLayout*) override { return false; }
    bool SetBlockContent(orbx::IBlockReadStream*, const orbx::SessionLayout*) override { return false; }
    // Empty because the stub is not on the heap: freeing it here would destroy storage that the
    // test owns.
    void DeletingDestructor(std::uint32_t) override {}

    std::int32_t count = 1;
    std::int32_t number = 1;
    std::int64_t start = 0;
    orbx::ICDR* disc = nullptr;  // not owned
};

// By default track 1, a data track of length 0 that starts at 0 and has no session.
class TrackStub : public orbx::ITrack {
public:
    std::int32_t AddRef() override { return ++count; }
    std::int32_t Release() override { return --count; }
    // Only interface number 0 is answered here, where the session stub also takes its own number.
    bool QueryInterface(std::int32_t n, void** out) override
    {
        *out = n == 0 ? static_cast<orbx::ITrack*>(this) : nullptr;
        if (*out)
            AddRef();
        return *out != nullptr;
    }
    bool IsReserved3() override { return false; }
    bool IsReserved4() override { return false; }
    std::int32_t GetReserved5() override { return 0; }
    std::int32_t GetTrackNumber() override { return number; }
    // The minute, second and frame forms write 0 whatever length and start hold; a test that sets
    // those fields reaches only code that reads the block counts. All three pointers must be
    // valid.
    void GetLengthMSF(std::uint32_t* m, std::uint32_t* s, std::uint32_t* f) override { *m = *s = *f = 0; }
    std::int64_t GetLength() override { return length; }
    void GetStartMSF(std::uint32_t* m, std::uint32_t* s, std::uint32_t* f) override { *m = *s = *f = 0; }
    std::int64_t GetStart() override { return start; }
    std::int32_t GetTrackType() override { return type; }
    // IsAudio, IsData and GetControl all follow type, so setting that one field keeps them in
    // step: 3 is audio, 1 and 2 are data. Another value, such as 0, is neither, yet its control is
    // 4.
    bool IsAudio() override { return type == 3; }
    bool IsData() override { return type == 1 || type == 2; }
    bool IsReserved14() override { return false; }
    bool IsRecorded() override { return false; }
    orbx::IReadStream* GetReadStream() override { return nullptr; }
    orbx::IBlockReadStream* GetBlockReadStream() override { return nullptr; }
    std::int64_t GetBlockSize() override { return 2048; }
    std::int64_t GetReserved19() override { return 0; }
    std::int64_t GetPregap() override { return 0; }
    // 4 is the data-track bit of a CD track's control field; audio has it clear.
    std::int32_t GetControl() override { return type == 3 ? 0 : 4; }
    orbx::ICDRom* GetDisc() override { return nullptr; }
    orbx::ISession* GetSession() override
    {
        if (session)
            session->AddRef();
        return session;
    }
    std::int32_t GetSectorFormat() override { return sectorFormat; }
    bool SetPregap(std::int64_t) override { return false; }
    bool CanSetPregap(std::int64_t) override { return false; }
    // Accepted, unlike the other setters, but nothing is stored.
    bool SetReadErrorMode(std::int32_t) override { return true; }
    // Reads the same field as GetSectorFormat, so the two formats cannot differ in a test.
    std::int32_t GetNativeSectorFormat() override { return sectorFormat; }
    orbx::IString* GetLocator() override { return nullptr; }
    orbx::IString* GetLocatorInFormat(std::int32_t) override { return nullptr; }
    bool RebuildStreams() override { return false; }

    std::int32_t count = 1;
    std::int32_t number = 1;
    std::int32_t type = 1;
    std::int64_t start = 0;
    std::int64_t length = 0;
    std::int32_t sectorFormat = 8;
    orbx::ISession* session = nullptr;  // not owned
};

} // namespace orbxtest
