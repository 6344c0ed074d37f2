// The project family's exports and its process-wide singletons.
#include "orbx/ProjectExports.h"

#include "core/ErrorBoundary.h"
#include "orbx/IManager.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/MessageId.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "format/CLibraryURLSerializer.h"
#include "orbx/IMultiStreamSerializer.h"
#include "orbx/IMultiURLSerializer.h"
#include "format/SerializerRegistries.h"
#include "image/CreatorFactories.h"
#include "orbx/IDiscImageCreatorFactory.h"
#include "orbx/IMultiDiscImageCreatorFactory.h"
#include "project/CDataDiscExProjectFactory.h"
#include "project/CFolderPopulator.h"
#include "project/CNodeSourceChecker_Impl.h"
#include "orbx/IBuildOptionsFilter.h"
#include "orbx/IDataProject.h"
#include "orbx/IFactory.h"
#include "orbx/IMultiFactory.h"
#include "orbx/IOptions.h"
#include "orbx/IOptionsFilterChain.h"
#include "orbx/IOptionsFilterProviderAndListener.h"
#include "options/OptionsFactories.h"
#include "project/ProjectFactories.h"
#include "core/ProjectGlobals.h"
#include "core/ProjectManager.h"

#include <array>
#include <cstddef>

namespace orbx {

namespace {

// The eight project factories, in the order in which they are made and registered.
enum FactoryIndex : std::size_t {
    kDataFactory,
    kDataExFactory,
    kAudioFactory,
    kCopyFactory,
    kDiscImageFactory,
    kDumpFactory,
    kSimpleVideoFactory,
    kEraseFactory,
    kFactoryCount,
};

using MakeFactory = IFactory* (*)(IManager*);
constexpr std::array<MakeFactory, kFactoryCount> kMakeFactory{
    CreateDataDiscProjectFactory,     CreateDataDiscExProjectFactory, CreateAudioDiscProjectFactory,
    CreateCopyDiscProjectFactory,     CreateDiscImageProjectFactory,  CreateDumpDiscImageProjectFactory,
    CreateSimpleVideoDiscProjectFactory, CreateEraseProjectFactory,
};

// Each holds the one reference it was made with. No lock: SetManager and the release
// must not run while other threads use the exports.
struct Globals {
    const IManager* owner = nullptr;  // the manager they were made for
    IMultiFactory* multiFactory = nullptr;
    std::array<IFactory*, kFactoryCount> factories{};
    IMultiDiscImageCreatorFactory* creatorFactory = nullptr;
    IMultiURLSerializer* urlSerializer = nullptr;
    IMultiStreamSerializer* streamSerializer = nullptr;
};

Globals& globals()
{
    static Globals g;
    return g;
}

template <class T> void releaseAndClear(T*& p)
{
    if (T* old = p) {
        p = nullptr;
        old->Release();
    }
}

// The object's answer for iid, out set to null on refusal; the caller's reference stays.
// Without an object (no singleton, no memory) out is left alone.
bool queryInto(IInterface* object, std::int32_t iid, void** out)
{
    return object && out && object->QueryInterface(iid, out);
}

// A made object queried for iid, then released: a refused query leaves nothing behind.
bool handOut(IInterface* made, std::int32_t iid, void** out)
{
    Ref<IInterface> hold = Ref<IInterface>::adopt(made);
    return queryInto(made, iid, out);
}

bool createProject(FactoryIndex index, std::int32_t iid, void** out)
{
    IFactory* factory = globals().factories[index];
    return handOut(factory ? factory->Create() : nullptr, iid, out);
}

bool createFactory(FactoryIndex index, std::int32_t iid, void** out)
{
    IManager* manager = ProjectManager();
    return handOut(manager ? kMakeFactory[index](manager) : nullptr, iid, out);
}

// The creator factories of the registry, asked in this order.
bool registerCreatorFactories(IMultiDiscImageCreatorFactory* registry)
{
    using MakeCreatorFactory = IDiscImageCreatorFactory* (*)();
    for (MakeCreatorFactory make : {CreateCopyDiscImageCreatorFactory, CreateLoadingDiscImageCreatorFactory,
                                    CreateDumpDiscImageCreatorFactory, CreateEraseDiscImageCreatorFactory}) {
        IDiscImageCreatorFactory* factory = make();
        if (!factory)
            return false;
        registry->AddFactory(factory);
        factory->Release();
    }
    return true;
}

bool makeGlobals(IManager* manager)
{
    Globals& g = globals();
    g.owner = manager;
    if (!(g.multiFactory = CreateMultiFactory()))
        return false;
    for (std::size_t i = 0; i < kFactoryCount; ++i)
        if (!(g.factories[i] = kMakeFactory[i](manager)))
            return false;
    // The extended data factory shares the data factory's type id, so the registry keeps
    // the data factory under it.
    for (IFactory* factory : g.factories)
        if (!RegisterFactory(g.multiFactory, factory))
            return false;
    if (!(g.creatorFactory = CreateMultiDiscImageCreatorFactory()) || !registerCreatorFactories(g.creatorFactory))
        return false;
    // The library's own URL serializers in the order disc image, CUE/BIN, ISO, project file:
    // on equal scores the first wins. The stream registry stays empty.
    g.urlSerializer = CreateMultiURLSerializer();
    g.streamSerializer = CreateMultiStreamSerializer();
    IURLSerializer* serializers[4];
    if (!g.urlSerializer || !g.streamSerializer || !CreateLibraryURLSerializers(serializers))
        return false;
    for (IURLSerializer* serializer : serializers) {
        g.urlSerializer->AddSerializer(serializer);
        serializer->Release();
    }
    return true;
}

} // namespace

bool ReleaseProjectGlobals()
{
    Globals& g = globals();
    releaseAndClear(g.multiFactory);
    releaseAndClear(g.urlSerializer);
    releaseAndClear(g.streamSerializer);
    for (IFactory*& factory : g.factories)
        releaseAndClear(factory);
    releaseAndClear(g.creatorFactory);
    g.owner = nullptr;
    ProjectManager() = nullptr;
    return true;
}

bool ProjectGlobalsBelongTo(const IManager* manager)
{
    return manager && globals().owner == manager;
}

} // namespace orbx

using namespace orbx;

extern "C" {

bool ORBX_Project_SetManager(IManager* manager)
{
    if (!manager)
        return false;
    // The earlier singletons go before the manager is stored, since their release clears
    // the stored manager.
    ReleaseProjectGlobals();
    ProjectManager() = manager;
    // The registries' own slots may throw a shortage of memory; it must not reach the host.
    if (guarded(false, [&] { return makeGlobals(manager); }))
        return true;
    // Everything that can fail on the way is an allocation.
    ReleaseProjectGlobals();
    ORBX_SetLastError(MessageId::MemoryAllocationFailed, nullptr);
    return false;
}

bool ORBX_Project_CreateDataProject(std::int32_t iid, void** out) { return createProject(kDataFactory, iid, out); }

bool ORBX_Project_CreateDataExProject(std::int32_t iid, void** out, std::int32_t flags)
{
    // The factory was made by CreateDataDiscExProjectFactory, whose object is this class.
    auto* factory = static_cast<CDataDiscExProjectFactory*>(globals().factories[kDataExFactory]);
    return handOut(factory ? factory->CreateWithFlags(flags) : nullptr, iid, out);
}

bool ORBX_Project_CreateAudioProject(std::int32_t iid, void** out) { return createProject(kAudioFactory, iid, out); }
bool ORBX_Project_CreateCopyProject(std::int32_t iid, void** out) { return createProject(kCopyFactory, iid, out); }
bool ORBX_Project_CreateDiscImageProject(std::int32_t iid, void** out) { return createProject(kDiscImageFactory, iid, out); }
bool ORBX_Project_CreateDumpDiscImageProject(std::int32_t iid, void** out) { return createProject(kDumpFactory, iid, out); }
bool ORBX_Project_CreateSimpleVideoProject(std::int32_t iid, void** out) { return createProject(kSimpleVideoFactory, iid, out); }
bool ORBX_Project_CreateEraseProject(std::int32_t iid, void** out) { return createProject(kEraseFactory, iid, out); }

bool ORBX_Project_CreateDataProjectFactory(std::int32_t iid, void** out) { return createFactory(kDataFactory, iid, out); }
bool ORBX_Project_CreateDataExProjectFactory(std::int32_t iid, void** out) { return createFactory(kDataExFactory, iid, out); }
bool ORBX_Project_CreateAudioProjectFactory(std::int32_t iid, void** out) { return createFactory(kAudioFactory, iid, out); }
bool ORBX_Project_CreateCopyProjectFactory(std::int32_t iid, void** out) { return createFactory(kCopyFactory, iid, out); }
bool ORBX_Project_CreateDiscImageProjectFactory(std::int32_t iid, void** out) { return createFactory(kDiscImageFactory, iid, out); }
bool ORBX_Project_CreateDumpDiscImageProjectFactory(std::int32_t iid, void** out) { return createFactory(kDumpFactory, iid, out); }
bool ORBX_Project_CreateSimpleVideoProjectFactory(std::int32_t iid, void** out) { return createFactory(kSimpleVideoFactory, iid, out); }
bool ORBX_Project_CreateEraseProjectFactory(std::int32_t iid, void** out) { return createFactory(kEraseFactory, iid, out); }

bool ORBX_Project_CreateOptions(std::int32_t iid, void** out) { return handOut(CreateOptions(), iid, out); }

bool ORBX_Project_CreateBuildOptionsFilter(std::int32_t iid, void** out)
{
    return handOut(ProjectManager() ? CreateBuildOptionsFilter() : nullptr, iid, out);
}

bool ORBX_Project_CreateFolderPopulator(IDataComponentNameConverter* converter, std::int32_t iid, void** out)
{
    if (!ProjectManager())
        return false;
    return handOut(guarded<IInterface*>(nullptr, [&] { return new CFolderPopulator(converter); }), iid, out);
}

bool ORBX_Project_CreateNodeSourceChecker(std::int32_t iid, void** out)
{
    IManager* manager = ProjectManager();
    if (!manager)
        return false;
    return handOut(guarded<IInterface*>(nullptr, [&] { return new CNodeSourceChecker_Impl(manager); }), iid, out);
}

bool ORBX_Project_CreateOptionsFilterChain(std::int32_t iid, void** out)
{
    return handOut(CreateOptionsFilterChain(), iid, out);
}

bool ORBX_Project_CreateOptionsFilterProviderAndListener(std::int32_t iid, void** out)
{
    if (!ProjectManager() || !out)
        return false;
    Ref<IOptionsFilterProviderAndListener> provider = Ref<IOptionsFilterProviderAndListener>::adopt(CreateOptionsFilterProvider());
    return provider && static_cast<IOptionsFilterProvider*>(provider.get())->QueryInterface(iid, out);
}

bool ORBX_Project_GetGlobalDiscImageCreatorFactory(std::int32_t iid, void** out)
{
    return queryInto(globals().creatorFactory, iid, out);
}

bool ORBX_Project_GetGlobalMultiURLSerializer(std::int32_t iid, void** out)
{
    return queryInto(globals().urlSerializer, iid, out);
}

bool ORBX_Project_GetGlobalMultiStreamSerializer(std::int32_t iid, void** out)
{
    return queryInto(globals().streamSerializer, iid, out);
}

IMultiFactory* ORBX_Project_GetMultiFactory()
{
    IMultiFactory* registry = globals().multiFactory;
    if (registry)
        registry->AddRef();
    return registry;
}

} // extern "C"
