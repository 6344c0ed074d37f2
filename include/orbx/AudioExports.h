#pragma once
// The audio side's exports: undecorated, C calling convention. They forward to the plug-in
// manager (CPluginMan), the CD-audio chain and the audio-CD image creator. None sets a last
// error or reports to a status device of its own: failures show as false, 0 (-1 for
// ORBX_Audio_RegisterFilterPlugin) or null; only out of memory sets the last error as well.
#include <cstdint>

namespace orbx {
class IConstFormatSoundStream;
class IDiscImageCreatorFactory;
class IEnum;
class IFilter;
class IManager;
class IMediaSourceInfo;
class IReadStream;
class IStatusDevice;
class IString;
class IURLSourceAudioStreamFactory;
struct SoundFormat;
}

extern "C" {

// Replaces the audio side's manager (null allowed), then adds a new normalising and a new
// equalising filter-description factory to the projects' factory registry, every call.
// Without a manager or without the registry no factory is made.
void ORBX_Audio_SetManager(orbx::IManager* manager);

int ORBX_Audio_LoadDefaultPlugins(orbx::IString* folder);
int ORBX_Audio_LoadPlugins(orbx::IString* folder);
bool ORBX_Audio_LoadPlugin(orbx::IString* path);
bool ORBX_Audio_RegisterSourceStreamFactory(orbx::IURLSourceAudioStreamFactory* factory);
// Takes over the caller's reference, also when the filter cannot be registered (-1).
int ORBX_Audio_RegisterFilterPlugin(orbx::IFilter* filter);
int ORBX_Audio_RegisterIntegratedPlugins();
orbx::IEnum* ORBX_Audio_EnumSupportedAudioDecodingFileFormats();
// reserved is not looked at.
orbx::IMediaSourceInfo* ORBX_Audio_GetMediaSourceInfo(orbx::IString* source, std::int32_t reserved);
// reserved is not looked at.
orbx::IConstFormatSoundStream* ORBX_Audio_CreateConstFormatSoundStream(orbx::IString* source,
                                                                       const orbx::SoundFormat* target,
                                                                       std::uint32_t flags, void* reserved);
// The source as CD-audio bytes through the chain without filters (target level 89.0, no
// equaliser data); device may be null.
orbx::IReadStream* ORBX_Audio_CreateCDAudioStream(orbx::IString* source, orbx::IStatusDevice* device);
// A new audio-CD creator factory with one reference, returned as it is (no interface number,
// no out pointer); null without memory.
orbx::IDiscImageCreatorFactory* ORBX_Audio_CreateAudioCDDiscImageCreatorFactory();

} // extern "C"
