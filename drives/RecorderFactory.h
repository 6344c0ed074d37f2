#pragma once
// The recorder object of a drive class. Classes without a command set of their own in this
// build take the generic class of their host adapter, as every index without a class does.
#include <cstdint>

class ScsiDevice;
class ScsiManager;

// Null for index -1. The generic class: Dev_ATAPIRecorder on an adapter of at most 4 targets
// (ATAPI adapters report 2), else ScsiDevice. An adapter that cannot be asked gets
// Dev_ATAPIRecorder, the class of the drives that speak the multimedia commands.
ScsiDevice* CreateRecorder(ScsiManager* manager, std::int32_t driveClassIndex, std::uint16_t hostAdapter);
// The index has a recorder class of its own in this build.
bool HasOwnRecorderClass(std::int32_t driveClassIndex);
