#pragma once
// The manager that the audio side keeps for the whole process, with one reference: the audio
// exports set it, and the side's objects use it for strings, streams and its own status
// device. Null before it is set.
namespace orbx {

class IManager;
class IStatusDevice;

IManager* AudioManager();
// Takes a reference on manager (may be null) and releases the one held before.
void SetAudioManager(IManager* manager);
// The manager's own status device (its answer to interface 19) with one reference, or null.
IStatusDevice* AudioManagerStatusDevice();

} // namespace orbx
