#include "tavu/CGlobalObjFactory.h"

#include "tavu/CError.h"
#include "tavu/IMutex.h"
#include "tavu/String.h"
#include "tavu/UnicodeTables.h"
#include "tavu/charEncodings.h"
#include "tavu/emptyStrings.h"
#include "tavu/mutex.h"
#include "tavu/win32/CLiveThreads.h"

#include <memory>

namespace tavu {

namespace {

// Plain words that outlive every static destructor, so that a call after the tear-down
// still reads defined state.
constinit CGlobalObjFactory::Holder g_holder{nullptr, {0, 0}, {0, 0}};

void setWords(std::uint32_t (&words)[2], const std::uint32_t (&value)[2])
{
    __atomic_store_n(&words[0], value[0], __ATOMIC_SEQ_CST);
    __atomic_store_n(&words[1], value[1], __ATOMIC_SEQ_CST);
}

// Text is made everywhere, also by the threads that the registry's tear-down waits for and by
// a late caller's error, but the singletons it stands on (encodings, shared empty strings,
// Unicode tables) are function-local statics, as a default or moved String fetches one every
// time. Made while the library loads, before anything registers a tear-down of its own, each
// is destroyed after every such tear-down; made on first use after the registry, each would
// be gone while the registry's tear-down still waits for those threads.
void makeTextSingletons()
{
    getCPCharEncoding();
    getLatin1CharEncoding();
    getUTF16CharEncoding();
    getUTF32CharEncoding();
    getUTF8CharEncoding();
    getEmptyCPString();
    getEmptyLatin1String();
    getEmptyUTF16String();
    getEmptyUTF32String();
    getEmptyUTF8String();
    getEmptyWCharString();
    getEmptyNonNullUTF8String();
    unicodeTables();
}

[[maybe_unused]] const bool g_textSingletonsMade = (makeTextSingletons(), true);

// Its construction is the holder's one-time build; its destruction at process end is the
// tear-down. The global lock and the mutex factory are made during the build and so are
// destroyed after the tear-down.
class HolderLifetime {
public:
    HolderLifetime()
    {
        setWords(g_holder.busy, CGlobalObjFactory::Holder::BusyWords);
        P<IMutex> lock = getGlobalMutex();
        MutexLock hold(lock.get());
        if (!g_holder.factory) g_holder.factory = new CGlobalObjFactory;  // its first reference is the holder's
        setWords(g_holder.ready, CGlobalObjFactory::Holder::ReadyWords);
    }

    ~HolderLifetime()
    {
        // Threads still ending use singletons (their own object, the local storage); they
        // get a bounded time to end first. At process exit the system has ended them already.
        win32::CLiveThreads::instance().waitForAll(win32::CLiveThreads::TearDownBoundMs);
        static constexpr std::uint32_t TornDown[2] = {0, 0};
        setWords(g_holder.ready, TornDown);
        setWords(g_holder.busy, CGlobalObjFactory::Holder::BusyWords);
        CGlobalObjFactory* factory = g_holder.factory;
        g_holder.factory = nullptr;
        if (factory) factory->release();
    }

    HolderLifetime(const HolderLifetime&) = delete;
    HolderLifetime& operator=(const HolderLifetime&) = delete;
};

} // namespace

CGlobalObjFactory::Holder& CGlobalObjFactory::instance()
{
    static HolderLifetime lifetime;
    if (!g_holder.isReady())
        throw CError(String("The global object registry was used after it had been torn down."), String());
    return g_holder;
}

CGlobalObjFactory::CGlobalObjFactory()
{
    createMutexFactory(mutexFactory_);
    creationLock_ = mutexFactory_->createMutex();
    mapLock_ = mutexFactory_->createMutex();
}

CGlobalObjFactory::~CGlobalObjFactory()
{
    // Newest first: a singleton made inside another's creator was registered first, so it
    // still exists while the outer one is destroyed.
    while (!creationOrder_.empty()) {
        IPtrHolder* holder = creationOrder_.back();
        creationOrder_.pop_back();
        holder->destroy();
    }
    holders_.clear();
    creationLock_.reset();
    mutexFactory_.reset();
    mapLock_.reset();
}

CGlobalObjFactory::IPtrHolder* CGlobalObjFactory::find(const void* key)
{
    MutexLock hold(mapLock_.get());
    auto it = holders_.find(reinterpret_cast<std::uintptr_t>(key));
    return it == holders_.end() ? nullptr : it->second;
}

void CGlobalObjFactory::add(const void* key, IPtrHolder* holder)
{
    std::unique_ptr<IPtrHolder, void (*)(IPtrHolder*)> owned(holder, [](IPtrHolder* h) { h->destroy(); });
    MutexLock hold(mapLock_.get());
    creationOrder_.push_back(holder);
    try {
        holders_.emplace(reinterpret_cast<std::uintptr_t>(key), holder);
    } catch (...) {
        creationOrder_.pop_back();
        throw;
    }
    owned.release();
}

CGlobalObjFactory::CreationLock::CreationLock(CGlobalObjFactory& owner) : lock_(owner.creationLock_)
{
    lock_->lock();
}

CGlobalObjFactory::CreationLock::~CreationLock()
{
    lock_->unlock();
}

} // namespace tavu
