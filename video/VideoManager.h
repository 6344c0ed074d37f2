#pragma once
// The manager that the video side keeps for the whole process, with one reference: the video
// exports set it, and the side's creator, source information and analyser use it for
// strings and streams. Null before it is set.
namespace orbx {

class IManager;
class IStatusDevice;

IManager* VideoManager();
// Takes a reference on manager (may be null) and releases the one held before.
void SetVideoManager(IManager* manager);
// The manager's own status device (its answer to interface 19) with one reference, or null.
IStatusDevice* VideoManagerStatusDevice();

} // namespace orbx
