#include "orbx/AudioExports.h"

#include "audio/AudioManager.h"
#include "audio/CAudioCDImageCreator.h"
#include "audio/CDAudioStream.h"
#include "audio/CPluginMan.h"
#include "audio/FilterDescFactories.h"
#include "core/ErrorBoundary.h"
#include "orbx/Ref.h"
#include "image/TDiscImageCreatorFactory.h"
#include "orbx/IFactory.h"
#include "orbx/IMultiFactory.h"
#include "orbx/ProjectExports.h"

#include <new>

// Out of memory ends an export with its failure result and the last error of the one
// boundary: no exception reaches the host.
using orbx::guarded;
using orbx::guardedVoid;

extern "C" {

void ORBX_Audio_SetManager(orbx::IManager* manager)
{
    using orbx::IFactory;
    using orbx::Ref;
    guardedVoid([&] {
        orbx::SetAudioManager(manager);
        // The factories make their texts with the manager: without one nothing can be registered.
        if (!manager)
            return;
        auto registry = Ref<orbx::IMultiFactory>::adopt(ORBX_Project_GetMultiFactory());
        if (!registry)
            return;
        for (IFactory* (*make)(orbx::IManager*) : {orbx::CreateNormalizeFilterFactory, orbx::CreateEqualizerFilterFactory})
            if (auto factory = Ref<IFactory>::adopt(make(manager)))
                registry->Add(factory.get());
    });
}

int ORBX_Audio_LoadDefaultPlugins(orbx::IString* folder)
{
    return guarded(0, [&] { return orbx::CPluginMan::instance().LoadDefaultPlugins(folder); });
}

int ORBX_Audio_LoadPlugins(orbx::IString* folder)
{
    return guarded(0, [&] { return orbx::CPluginMan::instance().LoadPlugins(folder); });
}

bool ORBX_Audio_LoadPlugin(orbx::IString* path)
{
    return guarded(false, [&] { return orbx::CPluginMan::instance().LoadPlugin(path); });
}

bool ORBX_Audio_RegisterSourceStreamFactory(orbx::IURLSourceAudioStreamFactory* factory)
{
    return guarded(false, [&] { return orbx::CPluginMan::instance().RegisterSourceStreamFactory(factory); });
}

int ORBX_Audio_RegisterFilterPlugin(orbx::IFilter* filter)
{
    return guarded(-1, [&] { return orbx::CPluginMan::instance().RegisterFilterPlugin(filter); });
}

int ORBX_Audio_RegisterIntegratedPlugins()
{
    return guarded(0, [] { return orbx::CPluginMan::instance().RegisterIntegratedPlugins(); });
}

orbx::IEnum* ORBX_Audio_EnumSupportedAudioDecodingFileFormats()
{
    return guarded<orbx::IEnum*>(nullptr, [] { return orbx::CPluginMan::instance().EnumSupportedAudioDecodingFileFormats(); });
}

orbx::IMediaSourceInfo* ORBX_Audio_GetMediaSourceInfo(orbx::IString* source, std::int32_t /*reserved*/)
{
    return guarded<orbx::IMediaSourceInfo*>(nullptr,
                                            [&] { return orbx::CPluginMan::instance().GetMediaSourceInfo(source); });
}

orbx::IConstFormatSoundStream* ORBX_Audio_CreateConstFormatSoundStream(orbx::IString* source,
                                                                       const orbx::SoundFormat* target,
                                                                       std::uint32_t flags, void* /*reserved*/)
{
    return guarded<orbx::IConstFormatSoundStream*>(nullptr, [&] {
        return orbx::CPluginMan::instance().CreateConstFormatSoundStream(source, target, flags, nullptr);
    });
}

orbx::IReadStream* ORBX_Audio_CreateCDAudioStream(orbx::IString* source, orbx::IStatusDevice* device)
{
    return guarded<orbx::IReadStream*>(nullptr, [&] {
        return orbx::CreateCDAudioReadStream(source, 0, orbx::CDAudioStreamOptions{}, device);
    });
}

orbx::IDiscImageCreatorFactory* ORBX_Audio_CreateAudioCDDiscImageCreatorFactory()
{
    return new (std::nothrow) orbx::TDiscImageCreatorFactory<orbx::CAudioCDImageCreator, orbx::IMediaDiscImageCreator>;
}

} // extern "C"
