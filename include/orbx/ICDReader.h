#pragma once
// A drive as a reader: the first 24 slots that every table of the drive object shares.
// Every operation from slot 3 on takes the drive's lock, except CanRead, Close,
// GetDriverXML and CanWrite. Disc-type arguments are indexes 0 to 19.
#include "orbx/IInterface.h"

#include <cstdint>

struct DriveInfo;
struct DriveStatus;
struct MechanismStatus;
struct ReadOptions;
struct ReaderCaps;
struct TrayCaps;

namespace orbx {

class ICDR;
class IEnum;
class IString;
class ITrack;

class ICDReader : public IInterface {
public:
    virtual bool GetDeviceInfo(DriveInfo* out) = 0;                          // slot 3
    virtual bool CanRead() = 0;                                              // slot 4
    virtual void Close() = 0;                                                // slot 5
    virtual IString* GetDriverXML() = 0;                                     // slot 6
    // A new disc object for the medium, with a reference; null with *error set.
    virtual ICDR* CreateDisc(std::uint32_t flags, std::int32_t* error) = 0;  // slot 7
    virtual bool GetReadCaps(std::int32_t discType, ReaderCaps* out) = 0;    // slot 8
    virtual bool OpenTray() = 0;                                             // slot 9
    virtual bool CloseTray() = 0;                                            // slot 10
    virtual bool LockTray(bool lock) = 0;                                    // slot 11
    virtual void Nop() = 0;                                                  // slot 12
    virtual bool GetMechanismStatus(MechanismStatus* out) = 0;               // slot 13
    virtual bool PlayAudio(ITrack* track, std::int32_t offset, std::int32_t length) = 0;  // slot 14
    virtual bool StopAudio() = 0;                                            // slot 15
    virtual bool PauseAudio() = 0;                                           // slot 16
    virtual bool ResumeAudio() = 0;                                          // slot 17
    virtual bool SetReadOptions(std::int32_t discType, const ReadOptions* options) = 0;  // slot 18
    virtual bool GetReadOptions(std::int32_t discType, ReadOptions* out) = 0;  // slot 19
    virtual void GetDriveStatus(DriveStatus* out, std::int32_t timeoutMs) = 0;  // slot 20
    virtual IEnum* EnumReadSpeeds(std::int32_t discType) = 0;                // slot 21
    virtual bool GetTrayCaps(TrayCaps* out) = 0;                             // slot 22
    virtual bool CanWrite() = 0;                                             // slot 23

protected:
    ~ICDReader() = default;
};

} // namespace orbx
