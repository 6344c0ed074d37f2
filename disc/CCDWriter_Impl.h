#pragma once
// The drive object, one per drive the device enumeration found: a writer face (interface
// numbers 0, 5 and 7), an internal reader face (6 and 22) and the drive's own status device
// (19), which forwards to the status devices it was made with. This is the part that the
// enumeration relies on: it owns the drive's copy of the media-driver record and the open
// driver, and decides once, when it is made, whether the drive reads and writes. The slots
// of reading, writing and drive control answer false or null.
#include "core/CMultiInterface_Impl.h"
#include "core/IStatusDevice.h"
#include "disc/ICDReader_Internal.h"
#include "disc/ICDWriter.h"
#include "driver/MediaDriver.h"

#include <cstdint>
#include <mutex>
#include <string>

class TiXmlElement;

namespace orbx {

class IManager;
class IStatusDeviceManager;

class CCDWriter_Impl final : public CMultiInterface_Impl<ICDWriter, ICDReader_Internal, IStatusDevice> {
public:
    // The object has one reference. It references manager and statusDevices, copies driver
    // into a record of its own, binds context to that copy and takes the context over (closed
    // with the object). identification is not used.
    CCDWriter_Impl(IManager* manager, IStatusDeviceManager* statusDevices, const MediaDriver* driver,
                   DriverContext* context, TiXmlElement* identification, std::string name);

    // ICDReader (both drive faces)
    bool GetDeviceInfo(DriveInfo* out) override;                             // slot 3
    bool CanRead() override { return reader_; }                              // slot 4
    void Close() override;                                                   // slot 5
    IString* GetDriverXML() override { return nullptr; }                     // slot 6
    ICDR* CreateDisc(std::uint32_t flags, std::int32_t* error) override;     // slot 7
    bool GetReadCaps(std::int32_t discType, ReaderCaps* out) override;       // slot 8
    bool OpenTray() override { return false; }                               // slot 9
    bool CloseTray() override { return false; }                              // slot 10
    bool LockTray(bool) override { return false; }                           // slot 11
    void Nop() override {}                                                   // slot 12
    bool GetMechanismStatus(MechanismStatus*) override { return false; }     // slot 13
    bool PlayAudio(ITrack*, std::int32_t, std::int32_t) override { return false; }  // slot 14
    bool StopAudio() override { return false; }                              // slot 15
    bool PauseAudio() override { return false; }                             // slot 16
    bool ResumeAudio() override { return false; }                            // slot 17
    bool SetReadOptions(std::int32_t, const ReadOptions*) override { return false; }  // slot 18
    bool GetReadOptions(std::int32_t, ReadOptions*) override { return false; }  // slot 19
    void GetDriveStatus(DriveStatus*, std::int32_t) override {}              // slot 20
    IEnum* EnumReadSpeeds(std::int32_t) override { return nullptr; }         // slot 21
    bool GetTrayCaps(TrayCaps*) override { return false; }                   // slot 22
    bool CanWrite() override { return writer_; }                             // slot 23

    // ICDWriter
    bool GetWriterCaps(std::int32_t discType, WriterCaps* out) override;     // slot 24
    bool WriteDisc(ICDR*, const WriteOptions*) override { return false; }    // slot 25
    bool EraseDisc(ICDR*, std::uint8_t) override { return false; }          // slot 26
    bool CanDiscBeWritten(ICDR*, const WriteOptions*, std::uint32_t) override { return false; }  // slot 27
    bool FlushCache() override { return false; }                             // slot 28
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 29

    // ICDReader_Internal
    IModePage* ModeSense(std::int32_t, std::int32_t) override { return nullptr; }  // slot 24
    bool ModeSelect(IModePage*) override { return false; }                   // slot 25
    ICDInfo* ReadDiscInfo(std::uint32_t) override { return nullptr; }        // slot 26
    bool ReadSectors(std::int32_t, void*, std::uint32_t, const ReadRequest*, std::uint32_t*,
                     std::uint32_t*) override { return false; }              // slot 27
    std::int32_t GetBlockingFactor(std::int32_t) override { return 0; }      // slot 28
    IInterface* CreateMediaManufacturerInfo(std::int32_t) override { return nullptr; }  // slot 29
    IInterface* CreateMediaBCAInfo(std::int32_t) override { return nullptr; }  // slot 30
    IEnum* EnumWriteSpeeds(std::int32_t) override { return nullptr; }        // slot 31

    // IStatusDevice: the drive's own class filter; everything else goes to the status
    // devices it was made with, naming the drive as sender.
    void SetClassFilter(std::int32_t messageClass, std::uint8_t filtered) override;  // slot 3
    std::uint8_t GetClassFilter(std::int32_t messageClass) override;         // slot 4
    bool IsFiltered(std::int32_t messageId) override;                        // slot 5
    void Message(std::int32_t context1, std::int32_t context2, std::int32_t messageId,
                 IProperties* parameters) override;                          // slot 6
    void SetProgress(std::int32_t kind, std::int32_t percent) override;      // slot 7
    void SetProgress2(std::int32_t kind, std::int32_t percent) override;     // slot 8
    bool IsAborted(std::int32_t kind) override;                              // slot 9
    IProperties* CreateProperties() override;                                // slot 10
    void SetSpeed(std::int32_t kind, std::uint64_t value) override;          // slot 11

    // Inside the library: the drive's name ("Host:%d, Target:%d") and its open driver.
    const std::string& name() const { return name_; }
    DriverContext* driverContext() const { return context_; }

private:
    ~CCDWriter_Impl() override;
    void* face(std::int32_t interfaceNumber) override;
    IInterface* sender() { return static_cast<ICDWriter*>(this); }
    // The disc type's media table, null for a type outside 0-19 or a closed drive.
    MediaOpTable* table(std::int32_t discType) const;
    void probeCapabilities();

    std::recursive_mutex lock_;
    IManager* manager_;
    IStatusDeviceManager* statusDevices_;
    MediaDriver driver_{};
    DriverContext* context_;
    std::string name_;
    std::uint8_t classFilters_[5] = {};
    bool reader_ = false;
    bool writer_ = false;
};

} // namespace orbx
