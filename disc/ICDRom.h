#pragma once
// A disc in a drive, as the objects that read it see it. Every operation from slot 3 on runs
// under the disc object's lock. Declared here as far as GetDiscId; the further operations
// of the table follow it.
#include "core/IInterface.h"

#include <cstdint>

namespace orbx {

class IBlockReadStream;
class ICDR;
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

protected:
    ~ICDRom() = default;
};

} // namespace orbx
