#pragma once
// The manager that the project family keeps for the whole process: ORBX_Project_SetManager
// stores it here and the release of the family's globals clears it. It is stored without a
// reference; null before the family has a manager.
namespace orbx {

class IManager;
class IStatusDevice;

// The stored manager; assign through the reference to set or clear it.
IManager*& ProjectManager();

// The status device an object of the family reports to: the one it was given, else the stored
// manager's own (its answer to interface 19); with one reference, or null.
IStatusDevice* ProjectStatusDevice(IStatusDevice* given);

} // namespace orbx
