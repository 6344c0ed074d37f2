#pragma once
// One track of the disc in a drive: a recorded track that the disc object makes when it reads
// the disc's structure, or a track that a session makes for writing. Its values come from the
// session/track structure (the disc's model, or the session's model for a track made for
// writing) at the track's index. It hands out the track's block and byte streams and carries
// the random-access faces by forwarding them to an area it makes at their first use.
//
// The disc and the session hold the track; the track's pointers back to them are not counted.
// The holder calls Disown before it drops the track, so that a track a caller kept beyond its
// disc or session answers false or null instead of reaching freed memory.
//
// The track has no lock of its own: the disc object calls it under its lock.
#include "orbx/IRADisc.h"
#include "disc/TrackFactory.h"
#include "driver/ReadRequest.h"

#include <cstdint>

namespace orbx {

class ICDInfo;
class ICDR;
class IManager;
class ISessionTrackStructure;
class IStatusDevice;

class CTrack_Impl : public ITrackInternal, public IRADisc {
public:
    CTrack_Impl(const CTrack_Impl&) = delete;
    CTrack_Impl& operator=(const CTrack_Impl&) = delete;

    // IInterface (all tables)
    std::int32_t AddRef() override;                                                  // slot 0
    std::int32_t Release() override;                                                 // slot 1
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;          // slot 2

    // ITrack
    bool IsReserved3() override { return false; }                                    // slot 3
    bool IsReserved4() override { return false; }                                    // slot 4
    // Nothing in the system sets this value: always 0.
    std::int32_t GetReserved5() override { return 0; }                               // slot 5
    std::int32_t GetTrackNumber() override;                                          // slot 6
    void GetLengthMSF(std::uint32_t* minutes, std::uint32_t* seconds, std::uint32_t* frames) override;  // slot 7
    std::int64_t GetLength() override;                                               // slot 8
    void GetStartMSF(std::uint32_t* minutes, std::uint32_t* seconds, std::uint32_t* frames) override;   // slot 9
    std::int64_t GetStart() override;                                                // slot 10
    std::int32_t GetTrackType() override;                                            // slot 11
    bool IsAudio() override;                                                         // slot 12
    bool IsData() override;                                                          // slot 13
    bool IsReserved14() override;                                                    // slot 14
    bool IsRecorded() override { return recorded_; }                                 // slot 15
    IReadStream* GetReadStream() override;                                           // slot 16
    IBlockReadStream* GetBlockReadStream() override;                                 // slot 17
    std::int64_t GetBlockSize() override { return blockSize_; }                      // slot 18
    std::int64_t GetReserved19() override { return 0; }                              // slot 19
    std::int64_t GetPregap() override { return pregap_; }                            // slot 20
    std::int32_t GetControl() override;                                              // slot 21
    ICDRom* GetDisc() override;                                                      // slot 22
    ISession* GetSession() override;                                                 // slot 23
    std::int32_t GetSectorFormat() override { return sectorFormat_; }                // slot 24
    bool SetPregap(std::int64_t blocks) override;                                    // slot 25
    bool CanSetPregap(std::int64_t) override { return !recorded_; }                  // slot 26
    bool SetReadErrorMode(std::int32_t mode) override;                               // slot 27
    std::int32_t GetNativeSectorFormat() override { return nativeSectorFormat_; }    // slot 28
    IString* GetLocator() override;                                                  // slot 29
    IString* GetLocatorInFormat(std::int32_t sectorFormat) override;                 // slot 30
    bool RebuildStreams() override;                                                  // slot 31

    // ITrackInternal, behind slot 31
    void DeletingDestructor(std::uint32_t flags) override;                           // slot 32
    std::int32_t GetStructureTrackType() override;                                   // slot 33
    bool SetBlockSize(std::int64_t bytes) override;                                  // slot 34
    // A track made for writing adds itself to its session's rebuilt model with the blocks of
    // its data and takes the new index; the streams stay as they are.
    void Relayout(ICDInfo* unused) override;                                         // slot 35
    bool SetSectorFormat(std::int32_t sectorFormat, bool checkSectorType) override;  // slot 36
    // A recorded track's format from its kind: a mode-2 track probes form 2 first and falls
    // back to form 1; a track whose kind's format cannot be read ends in format -1 (false).
    bool DetectSectorFormat() override;                                              // slot 37
    bool SetIndex(std::int32_t index) override;                                      // slot 38
    void Disown() override;                                                          // slot 39
    bool SetPregapOrThrow(std::int64_t blocks) override;                             // slot 40
    bool SetSectorFormatOrThrow(std::int32_t sectorFormat, bool checkSectorType) override;  // slot 41

    // IRADisc, the IDisc table
    double GetReadSpeed() override;
    double GetWriteSpeed() override;
    double GetMaxReadSpeed() override;
    double GetMaxWriteSpeed() override;
    void SetWriteSpeed(double kbps) override;
    void SetReadSpeed(double kbps) override;
    IEnum* EnumWriteSpeeds() override;
    // The area's once it is open for reading; else the track's block size. Makes no area.
    std::uint64_t GetRABlockSize() override;
    std::uint64_t GetBlockingFactor() override;
    std::uint64_t GetMaxTransferBlocks() override;
    bool SupportsModes(std::uint32_t modes) override;
    bool Open(std::uint32_t modes) override;
    IRAArea* GetArea(std::uint64_t address) override;
    bool Close() override;

    // IRADisc, the IRAArea table
    bool IsDiscChanged() override;
    bool IsWritable() override;
    bool CanOpenForWriting() override;
    // The area's once it is open for reading; else the structure's start. Makes no area.
    std::uint64_t GetRAStart() override;
    std::uint64_t GetRAEnd() override;
    std::uint64_t GetRALength() override;
    std::uint64_t GetRecordedEnd() override;
    std::uint64_t GetAreaEnd() override;
    std::uint64_t GetUnrecordedLength() override;
    std::uint32_t GetOpenMode() override;
    bool IsOpenForReading() override;
    bool Write(std::uint64_t start, const void* data, std::uint64_t count) override;
    bool Read(std::uint64_t start, void* data, std::uint64_t count) override;
    bool Verify(std::uint64_t start, const void* data, std::uint64_t count) override;
    bool WriteAndVerify(std::uint64_t start, const void* data, std::uint64_t count) override;
    bool IsReadable() override;
    IEnum* EnumFormats() override;
    bool Format(IRAAreaFormat* format) override;
    std::uint64_t GetAreaStart() override;
    std::uint64_t GetAreaRecordedEnd() override;
    std::uint64_t GetRecordedLength() override;
    bool IsFormatIncomplete() override;
    void SetWrittenEnd(std::uint64_t address) override;

    // What a failed block read of a recorded track does, through the request's context: a
    // failure without a message while the quiet form-2 probe runs; else zero bytes near the
    // track's end (2 blocks, or 152 before a track of another session or control and at the
    // disc's end), else message -59; and zero bytes always.
    static std::int32_t OnReadErrorReport(const ReadRequest* request, std::int32_t attempt, std::uint64_t lba,
                                          std::uint32_t bytesPerBlock, std::uint32_t zero, void* buffer);
    static std::int32_t OnReadErrorZeroFill(const ReadRequest* request, std::int32_t attempt, std::uint64_t lba,
                                            std::uint32_t bytesPerBlock, std::uint32_t zero, void* buffer);

protected:
    // One reference for the caller. The manager is not kept; structure is referenced.
    CTrack_Impl(IManager* manager, ICDR* disc, ISession* session, ISessionTrackStructure* structure,
                std::int32_t trackIndex, bool createdForWriting);
    ~CTrack_Impl();

    // The structure's start, or the area's once it is open for reading.
    std::int64_t start();
    std::int64_t structureLength();
    void dropStreams();
    // The streams and the attached data.
    void dropData();
    void rebuildDiscLayout();
    bool rebuildRecordedStreams();
    bool rebuildWritableStreams();
    // The area, made at the first call; null when it cannot be made.
    IRADisc* area();
    IRAArea* areaFace();
    void reportFound();

    volatile std::int32_t references_ = 1;
    std::uint32_t length_ = 0;
    IStatusDevice* statusDevice_ = nullptr;
    ICDR* disc_ = nullptr;
    ISession* session_ = nullptr;
    bool createdForWriting_;
    std::int32_t blockSize_ = 0;
    IReadStream* dataStream_ = nullptr;
    IReadStream* readStream_ = nullptr;
    IBlockReadStream* blockStream_ = nullptr;
    bool recorded_;
    bool checkSectorType_ = false;
    std::int32_t sectorFormat_ = -1;
    ReadErrorHandler onReadError_ = &CTrack_Impl::OnReadErrorReport;
    std::int32_t nativeSectorFormat_ = -1;
    bool quietReadErrors_ = false;
    std::int32_t layoutType_ = 0;
    std::int64_t pregap_ = 0;
    ISessionTrackStructure* structure_ = nullptr;
    std::int32_t trackIndex_;
    IRADisc* area_ = nullptr;
};

} // namespace orbx
