#pragma once
// A disc in a drive, as the objects that read it see it. Every operation from slot 3 on runs
// under the disc object's lock, except Set/GetHeuristicBlankMode. Slot 62 destroys the
// object; ICDR continues the table after it.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IBlockReadStream;
class ICDR;
class IEnum;
class ICDReader_Internal;
class IReadStream;
class ISession;
class IString;
class ITrack;

class ICDRom : public IInterface {
public:
    // The drive, with a reference.
    virtual ICDReader_Internal* GetDrive() = 0;                              // slot 3
    virtual bool Attach() = 0;                                               // slot 4
    virtual bool Detach() = 0;                                               // slot 5
    virtual bool IsAttached() = 0;                                           // slot 6
    virtual bool IsPseudoAttached() = 0;                                     // slot 7
    virtual bool IsMultisession() = 0;                                       // slot 8
    virtual bool IsFinalized() = 0;                                          // slot 9
    // The medium in the drive is no longer the one this object describes.
    virtual bool HasDiscChanged() = 0;                                       // slot 10
    virtual std::int32_t GetSessionCount() = 0;                              // slot 11
    virtual ISession* GetSession(std::int32_t index) = 0;                    // slot 12
    virtual ISession* GetSessionByNumber(std::int32_t number) = 0;           // slot 13
    virtual ITrack* GetTrackByNumber(std::int32_t number) = 0;               // slot 14
    virtual std::int32_t GetTrackCount() = 0;                                // slot 15
    virtual std::int32_t GetSessionFormat() = 0;                             // slot 16
    virtual IInterface* GetDiscInfo(std::int32_t kind, std::int32_t interfaceNumber) = 0;  // slot 17
    virtual IReadStream* CreateDiscByteStream(std::int32_t readMode) = 0;    // slot 18
    virtual IBlockReadStream* CreateSessionsBlockStream(std::int32_t readMode) = 0;  // slot 19
    virtual std::int64_t GetFirstSessionDataStart() = 0;                     // slot 20
    virtual IBlockReadStream* CreateDiscReadStream(std::int32_t sectorFormat) = 0;  // slot 21
    virtual std::int64_t GetLastSessionEnd() = 0;                            // slot 22
    virtual bool IsSameDiscAs(ICDR* other) = 0;                              // slot 23
    virtual ITrack* GetTrack(std::int32_t index) = 0;                        // slot 24
    virtual IString* GetLocator(std::int32_t sectorFormat) = 0;              // slot 25
    // The disc's identity text, with a reference.
    virtual IString* GetDiscId() = 0;                                        // slot 26
    virtual bool MatchesDiscId(IString* id) = 0;                             // slot 27
    virtual std::int32_t GetBlockingFactor() = 0;                            // slot 28
    virtual std::int32_t GetLayerCount() = 0;                                // slot 29
    virtual std::int64_t GetLayerSize(std::int32_t layer) = 0;               // slot 30
    virtual std::int32_t GetFilesystemState() = 0;                           // slot 31
    virtual IEnum* EnumQuickFilesystemInfos() = 0;                           // slot 32
    virtual std::uint32_t GetMaxTransferLength() = 0;                        // slot 33
    virtual std::int32_t GetMaxSessionCount() = 0;                           // slot 34
    virtual std::int32_t GetMaxTrackCount() = 0;                             // slot 35
    // -1 without disc information.
    virtual std::int32_t GetDiscType() = 0;                                  // slot 36
    virtual IString* GetFilesystemURL() = 0;                                 // slot 37
    virtual IString* CreateXMLReport(std::uint32_t flags) = 0;               // slot 38
    virtual std::int64_t GetCapacity() = 0;                                  // slot 39
    virtual std::int64_t GetCapacityBytes() = 0;                             // slot 40
    virtual bool CanBeWritten() = 0;                                         // slot 41
    virtual std::int32_t GetLayoutValue() = 0;                               // slot 42
    virtual bool IsArchivalMedia() = 0;                                      // slot 43
    virtual ICDR* Clone() = 0;                                               // slot 44
    virtual bool IsBlank() = 0;                                              // slot 45
    virtual std::int64_t GetFreeBlocks() = 0;                                // slot 46
    virtual std::int64_t GetFreeBytes() = 0;                                 // slot 47
    virtual std::int64_t GetWritableBlocks() = 0;                            // slot 48
    virtual bool Erase() = 0;                                                // slot 49
    virtual bool SetFinalized(bool finalized) = 0;                           // slot 50
    virtual bool SetMultisession(bool multisession) = 0;                     // slot 51
    virtual std::int32_t GetFirstWritableSession() = 0;                      // slot 52
    virtual ISession* CreateSession() = 0;                                   // slot 53
    virtual bool RemoveSession(ISession* session) = 0;                       // slot 54
    virtual bool IsErasable() = 0;                                           // slot 55
    virtual std::int64_t GetDiscInfoValue() = 0;                             // slot 56
    virtual IEnum* EnumWriteSpeeds() = 0;                                    // slot 57
    virtual bool IsHeuristicallyBlank() = 0;                                 // slot 58
    virtual bool WasErased() = 0;                                            // slot 59
    virtual void SetHeuristicBlankMode(std::int32_t mode) = 0;               // slot 60
    virtual std::int32_t GetHeuristicBlankMode() = 0;                        // slot 61
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 62

protected:
    ~ICDRom() = default;
};

} // namespace orbx
