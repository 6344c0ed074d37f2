#pragma once
// What the module knows of one CD-ROM device of the system, as GetWmiCDRomObject hands it out:
// the properties of the system's CD-ROM drive class, one slot each. Forty slots, one vtable
// entry each, so no C++ virtual destructor (GCC would give it two); methods use the
// compiler's default member convention on i686 (thiscall). The module owns the object and
// its texts (NUL-terminated, never null); both stay valid until the module loads another
// scenario or is unloaded. Slots taking an index or a value answer "" or 0 outside their list.
#include <cstdint>

namespace vor_spti {

class ICdRomObject {
 public:
  virtual int32_t index() = 0;                                     // slot 0: its place in the list
  virtual const char* deviceId() = 0;                              // slot 1
  virtual bool working() = 0;                                      // slot 2: the drive reported as working
  virtual const char* status() = 0;                                // slot 3: "OK", "Error", ...
  virtual const char* name() = 0;                                  // slot 4
  virtual const char* mediaType() = 0;                             // slot 5
  virtual const char* state() = 0;                                 // slot 6
  virtual const char* driveLetter() = 0;                           // slot 7: "E:" or ""
  virtual const char* pnpDeviceId() = 0;                           // slot 8
  virtual int32_t scsiBus() = 0;                                   // slot 9
  virtual int32_t scsiLogicalUnit() = 0;                           // slot 10
  virtual int32_t scsiPort() = 0;                                  // slot 11
  virtual int32_t scsiTargetId() = 0;                              // slot 12
  virtual const char* caption() = 0;                               // slot 13
  virtual int32_t availability() = 0;                              // slot 14
  virtual int32_t configManagerErrorCode() = 0;                    // slot 15
  virtual bool configManagerUserConfig() = 0;                      // slot 16
  virtual const char* description() = 0;                           // slot 17
  virtual const char* systemName() = 0;                            // slot 18
  virtual const char* creationClassName() = 0;                     // slot 19
  virtual int32_t lastErrorCode() = 0;                             // slot 20
  virtual const char* errorDescription() = 0;                      // slot 21
  virtual int32_t initErrorCode() = 0;                             // slot 22: Windows error of opening the drive
  virtual const char* volumeName() = 0;                            // slot 23
  virtual const char* mfrAssignedRevisionLevel() = 0;              // slot 24
  virtual bool mediaLoaded() = 0;                                  // slot 25
  virtual const char* manufacturer() = 0;                          // slot 26
  virtual bool errorCleared() = 0;                                 // slot 27
  virtual int32_t statusInfo() = 0;                                // slot 28
  virtual const char* revisionLevel() = 0;                         // slot 29
  virtual bool powerManagementSupported() = 0;                     // slot 30
  virtual int32_t capabilityCount() = 0;                           // slot 31
  virtual int32_t capability(int32_t index) = 0;                   // slot 32
  virtual const char* capabilityDescription(int32_t index) = 0;    // slot 33
  virtual int32_t powerCapabilityCount() = 0;                      // slot 34
  virtual int32_t powerCapability(int32_t index) = 0;              // slot 35
  virtual const char* powerCapabilityDescription(int32_t index) = 0;  // slot 36
  virtual const char* availabilityDescription(int32_t value) = 0;  // slot 37
  virtual const char* blockedState() = 0;                          // slot 38
  virtual const char* blockedReason() = 0;                         // slot 39

 protected:
  ~ICdRomObject() = default;
};

}  // namespace vor_spti
