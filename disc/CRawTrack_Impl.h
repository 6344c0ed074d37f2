#pragma once
// The track object the system makes: the track with its data view (offered for data tracks),
// its audio view (for audio tracks) and its raw view (for every track). Each view's first 32
// slots are the track's own operations on the same object.
#include "disc/CTrack_Impl.h"
#include "orbx/IAudioTrack.h"
#include "orbx/IDataTrack.h"
#include "orbx/IRawTrack.h"

namespace orbx {

class CRawTrack_Impl final : public CTrack_Impl, public IDataTrack, public IAudioTrack, public IRawTrack {
public:
    // One reference for the caller; see CTrack_Impl for the arguments. A recorded track is
    // handed to its session by the disc's refresh, which then detects its sector format; a
    // track made for writing is given its format by its session.
    static CRawTrack_Impl* Create(IManager* manager, ICDR* disc, ISession* session, ISessionTrackStructure* structure,
                                  std::int32_t trackIndex, bool createdForWriting);

    // The primary face, through which the disc and session objects reach the class operations.
    CTrack_Impl* track() { return this; }

    std::int32_t AddRef() override { return CTrack_Impl::AddRef(); }
    std::int32_t Release() override { return CTrack_Impl::Release(); }
    // 0 and 3 give the data view for every track; 13 only for data, 14 only for audio.
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;
    bool IsReserved3() override { return CTrack_Impl::IsReserved3(); }
    bool IsReserved4() override { return CTrack_Impl::IsReserved4(); }
    std::int32_t GetReserved5() override { return CTrack_Impl::GetReserved5(); }
    std::int32_t GetTrackNumber() override { return CTrack_Impl::GetTrackNumber(); }
    void GetLengthMSF(std::uint32_t* m, std::uint32_t* s, std::uint32_t* f) override { CTrack_Impl::GetLengthMSF(m, s, f); }
    std::int64_t GetLength() override { return CTrack_Impl::GetLength(); }
    void GetStartMSF(std::uint32_t* m, std::uint32_t* s, std::uint32_t* f) override { CTrack_Impl::GetStartMSF(m, s, f); }
    std::int64_t GetStart() override { return CTrack_Impl::GetStart(); }
    std::int32_t GetTrackType() override { return CTrack_Impl::GetTrackType(); }
    bool IsAudio() override { return CTrack_Impl::IsAudio(); }
    bool IsData() override { return CTrack_Impl::IsData(); }
    bool IsReserved14() override { return CTrack_Impl::IsReserved14(); }
    bool IsRecorded() override { return CTrack_Impl::IsRecorded(); }
    IReadStream* GetReadStream() override { return CTrack_Impl::GetReadStream(); }
    IBlockReadStream* GetBlockReadStream() override { return CTrack_Impl::GetBlockReadStream(); }
    std::int64_t GetBlockSize() override { return CTrack_Impl::GetBlockSize(); }
    std::int64_t GetReserved19() override { return CTrack_Impl::GetReserved19(); }
    std::int64_t GetPregap() override { return CTrack_Impl::GetPregap(); }
    std::int32_t GetControl() override { return CTrack_Impl::GetControl(); }
    ICDRom* GetDisc() override { return CTrack_Impl::GetDisc(); }
    ISession* GetSession() override { return CTrack_Impl::GetSession(); }
    std::int32_t GetSectorFormat() override { return CTrack_Impl::GetSectorFormat(); }
    bool SetPregap(std::int64_t blocks) override { return CTrack_Impl::SetPregap(blocks); }
    bool CanSetPregap(std::int64_t blocks) override { return CTrack_Impl::CanSetPregap(blocks); }
    bool SetReadErrorMode(std::int32_t mode) override { return CTrack_Impl::SetReadErrorMode(mode); }
    std::int32_t GetNativeSectorFormat() override { return CTrack_Impl::GetNativeSectorFormat(); }
    IString* GetLocator() override { return CTrack_Impl::GetLocator(); }
    IString* GetLocatorInFormat(std::int32_t format) override { return CTrack_Impl::GetLocatorInFormat(format); }
    bool RebuildStreams() override { return CTrack_Impl::RebuildStreams(); }

    void DeletingDestructor(std::uint32_t flags) override;
    bool SetSectorFormat(std::int32_t sectorFormat, bool checkSectorType) override
    {
        return CTrack_Impl::SetSectorFormat(sectorFormat, checkSectorType);
    }

    // The views' own operations.
    bool AttachData(IReadStream* data) override { return AttachDataEx(data, true); }
    bool ReservedAudio33(std::uint32_t) override { return false; }
    bool ReservedAudio34(std::uint32_t) override { return false; }
    std::int32_t GetChannelCount() override { return (GetControl() & 8) ? 4 : 2; }
    bool HasPreEmphasis() override { return (GetControl() & 1) != 0; }
    // Replaces the data of a track made for writing (null detaches) and builds its streams;
    // false on a recorded track, and with message -23 for an unreadable stream, when the track
    // keeps what it had; false with the last error when the disc cannot be laid out again.
    bool AttachDataEx(IReadStream* data, bool unused) override;
    bool AttachDataOrThrow(IReadStream* data) override;                              // slot 42

private:
    using CTrack_Impl::CTrack_Impl;
    ~CRawTrack_Impl() = default;
};

} // namespace orbx
