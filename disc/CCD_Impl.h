#pragma once
// The disc object: the medium in one drive, made by the drive's CreateDisc. Two tables: the
// disc (interface numbers 0, 8 and 9) and the holder of its session/track model (132), which
// shares the disc's reference count. Every operation from slot 3 on runs under the object lock,
// which is re-entrant because operations call their siblings; the disc always takes its own
// lock before the drive's. Reference counting has a lock of its own.
//
// Attach reads the disc's structure and Refresh turns it into the model, the sessions and
// their tracks; the operations that lay out or stream the disc answer as for an object that
// was never refreshed until their steps come (see CCD_Impl.cpp).
#include "core/Win32.h"

#include "orbx/ICDR.h"
#include "orbx/ISessionTrackStructureHolder.h"

#include <cstdint>
#include <vector>

namespace orbx {

class CSessionDescriptor2STStruct;
class CSession_Impl;
class IFilesystemDiscInfo;
class IQuickFilesystemInfo;
class ISessionTrackModel;
class IStatusDevice;

// What the creation flags of CreateDisc make of a new disc object.
struct DiscCreation {
    bool filesystemInfoStale = false;  // rebuild the file-system information at first use
    bool detectAtAttach = false;       // run the quick file-system detection after attaching
    bool detectOnFormattedMedia = false;  // the same, only on preformatted or track-keeping media
};

class CCD_Impl final : public ICDR, public ISessionTrackStructureHolder {
public:
    // One reference for the caller. References manager and drive, reads the drive's host
    // adapter and asks the drive for its status device (the disc then has none when refused).
    // Exceptions of the drive pass through; nothing is left referenced then.
    CCD_Impl(IManager* manager, ICDReader_Internal* drive, const DiscCreation& creation);
    CCD_Impl(const CCD_Impl&) = delete;
    CCD_Impl& operator=(const CCD_Impl&) = delete;

    // IInterface (both tables)
    std::int32_t AddRef() override;                                          // slot 0
    std::int32_t Release() override;                                         // slot 1
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;  // slot 2

    // ICDRom
    ICDReader_Internal* GetDrive() override;                                 // slot 3
    bool Attach() override;                                                  // slot 4
    bool Detach() override;                                                  // slot 5
    bool IsAttached() override;                                              // slot 6
    bool IsPseudoAttached() override;                                        // slot 7
    bool IsMultisession() override;                                          // slot 8
    bool IsFinalized() override;                                             // slot 9
    bool HasDiscChanged() override;                                          // slot 10
    std::int32_t GetSessionCount() override;                                 // slot 11
    ISession* GetSession(std::int32_t index) override;                       // slot 12
    ISession* GetSessionByNumber(std::int32_t number) override;              // slot 13
    ITrack* GetTrackByNumber(std::int32_t number) override;                  // slot 14
    std::int32_t GetTrackCount() override;                                   // slot 15
    std::int32_t GetSessionFormat() override;                                // slot 16
    IInterface* GetDiscInfo(std::int32_t kind, std::int32_t interfaceNumber) override;  // slot 17
    IReadStream* CreateDiscByteStream(std::int32_t readMode) override;       // slot 18
    IBlockReadStream* CreateSessionsBlockStream(std::int32_t readMode) override;  // slot 19
    std::int64_t GetFirstSessionDataStart() override;                        // slot 20
    IBlockReadStream* CreateDiscReadStream(std::int32_t sectorFormat) override;  // slot 21
    std::int64_t GetLastSessionEnd() override;                               // slot 22
    bool IsSameDiscAs(ICDR* other) override;                                 // slot 23
    ITrack* GetTrack(std::int32_t index) override;                           // slot 24
    IString* GetLocator(std::int32_t sectorFormat) override;                 // slot 25
    IString* GetDiscId() override;                                           // slot 26
    bool MatchesDiscId(IString* id) override;                                // slot 27
    std::int32_t GetBlockingFactor() override;                               // slot 28
    std::int32_t GetLayerCount() override;                                   // slot 29
    std::int64_t GetLayerSize(std::int32_t layer) override;                  // slot 30
    std::int32_t GetFilesystemState() override;                              // slot 31
    IEnum* EnumQuickFilesystemInfos() override;                              // slot 32
    std::uint32_t GetMaxTransferLength() override;                           // slot 33
    std::int32_t GetMaxSessionCount() override;                              // slot 34
    std::int32_t GetMaxTrackCount() override;                                // slot 35
    std::int32_t GetDiscType() override;                                     // slot 36
    IString* GetFilesystemURL() override;                                    // slot 37
    IString* CreateXMLReport(std::uint32_t flags) override;                  // slot 38
    std::int64_t GetCapacity() override;                                     // slot 39
    std::int64_t GetCapacityBytes() override;                                // slot 40
    bool CanBeWritten() override;                                            // slot 41
    std::int32_t GetLayoutValue() override;                                  // slot 42
    bool IsArchivalMedia() override;                                         // slot 43
    ICDR* Clone() override;                                                  // slot 44
    bool IsBlank() override;                                                 // slot 45
    std::int64_t GetFreeBlocks() override;                                   // slot 46
    std::int64_t GetFreeBytes() override;                                    // slot 47
    std::int64_t GetWritableBlocks() override;                               // slot 48
    bool Erase() override;                                                   // slot 49
    bool SetFinalized(bool finalized) override;                              // slot 50
    bool SetMultisession(bool multisession) override;                        // slot 51
    std::int32_t GetFirstWritableSession() override;                         // slot 52
    ISession* CreateSession() override;                                      // slot 53
    bool RemoveSession(ISession* session) override;                          // slot 54
    bool IsErasable() override;                                              // slot 55
    std::int64_t GetDiscInfoValue() override;                                // slot 56
    IEnum* EnumWriteSpeeds() override;                                       // slot 57
    bool IsHeuristicallyBlank() override;                                    // slot 58
    bool WasErased() override;                                               // slot 59
    // A plain store and load, without the lock.
    void SetHeuristicBlankMode(std::int32_t mode) override { heuristicBlankMode_ = mode; }  // slot 60
    std::int32_t GetHeuristicBlankMode() override { return heuristicBlankMode_; }  // slot 61
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 62

    // ICDR
    IBlockReadStream* CreateReadStream(std::int32_t sectorFormat, std::int32_t firstTrack,
                                       std::int32_t trackCount) override;    // slot 63
    bool Refresh(ICDInfo* info, bool pseudo) override;                       // slot 64
    std::int32_t GetDiscStatus() override;                                   // slot 65
    std::int32_t GetFirstTrackOffset() override;                             // slot 66
    std::int32_t GetReservedValue() override;                                // slot 67
    const std::uint8_t* GetPmaEntry(std::int32_t trackNumber) override;      // slot 68
    IManager* GetManager() override;                                         // slot 69
    void RebuildLayout() override;                                           // slot 70
    void PrepareSessions(std::int32_t count) override;                       // slot 71
    bool IsSameDisc(ICDInfo* info) override;                                 // slot 72

    // ISessionTrackStructureHolder
    ISessionTrackStructure* GetSessionTrackStructure() override;             // slot 3

    // Attach and Refresh with the exceptions of a re-layout passed on, for the drive's
    // CreateDisc, which reports them itself; the slots answer false for them.
    bool AttachOrThrow();
    bool RefreshOrThrow(ICDInfo* info, bool pseudo);

    // For the disc's tracks, which make their random-access areas from it: the copy of the
    // structure read of the last refresh, with a reference; null before the first one.
    ICDInfo* GetDiscInformationCopy();

private:
    ~CCD_Impl();
    // The object lock for one operation, left on every way out; the slots in the files
    // beside CCD_Impl.cpp take it too.
    class Hold {
    public:
        explicit Hold(CCD_Impl& disc) : lock_(disc.objectLock_) { EnterCriticalSection(&lock_); }
        ~Hold() { LeaveCriticalSection(&lock_); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        CRITICAL_SECTION& lock_;
    };

    IInterface* self() { return static_cast<ICDR*>(this); }
    // Message -41 or -40 when the disc lacks the state; true when it has it.
    bool requirePseudoAttached();
    bool requireAttached();
    void releaseSessions();
    CSession_Impl* sessionByNumber(std::int32_t number);
    void releaseQuickFilesystemInfos();
    // A disc type object of the disc information queried for the number; null without
    // disc information.
    IInterface* discTypeInfo(std::int32_t interfaceNumber);
    // Probes the data tracks afresh and replaces the five quick file-system records.
    void detectFilesystems();
    void detectInto(std::vector<IQuickFilesystemInfo*>& infos);

    std::int32_t references_ = 1;
    ICDReader_Internal* drive_ = nullptr;
    IManager* manager_ = nullptr;
    IStatusDevice* statusDevice_ = nullptr;
    ISessionTrackModel* model_ = nullptr;
    CSessionDescriptor2STStruct* structureHolder_ = nullptr;
    ICDInfo* discInfo_ = nullptr;
    ICDInfo* discInfoCopy_ = nullptr;
    ICDInfo* identityInfo_ = nullptr;
    bool attached_ = false;
    bool pseudoAttached_ = false;
    bool appendable_ = false;
    bool multisession_ = false;
    bool finalized_ = false;
    std::vector<CSession_Impl*> sessions_;
    std::vector<IQuickFilesystemInfo*> quickFilesystemInfos_;
    bool detectAtAttach_;
    bool quickFilesystemInfosStale_ = true;
    bool detectOnFormattedMedia_;
    std::uint32_t maxTransferLength_ = 0;
    std::int32_t hostAdapter_ = 0;
    bool erased_ = false;
    volatile std::int32_t heuristicBlankMode_ = 0;
    CRITICAL_SECTION objectLock_;
    CRITICAL_SECTION referenceLock_;
    bool filesystemInfoStale_;
    IFilesystemDiscInfo* filesystemInfo_ = nullptr;
};

} // namespace orbx
