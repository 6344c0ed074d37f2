#pragma once
// The process-wide registry of singletons. Each accessor asks it for the object under a key
// of its own (the address of a static private to that accessor) and names the creator to run
// when the object does not exist yet. Each creator runs once per key, also when several
// threads ask at once; at process end the singletons are destroyed newest first, so one made
// inside another's creator outlives the outer one.
#include "tavu/CObject.h"
#include "tavu/P.h"

#include <cstdint>
#include <deque>
#include <map>

namespace tavu {

class IMutex;
class IMutexFactory;

class CGlobalObjFactory : public CObject {
public:
    // Keeps one singleton alive; the registry owns it.
    class IPtrHolder {
    public:
        virtual ~IPtrHolder() = default;
        // Deletes the holder, which releases its singleton.
        virtual void destroy() = 0;
        // The address of the held counted pointer.
        virtual void* get() = 0;
    };

    template <class T> class CPtrHolderImpl : public IPtrHolder {
    public:
        // Takes over the reference held by `object`.
        explicit CPtrHolderImpl(P<T>&& object) : cell_(new P<T>(std::move(object))) {}
        ~CPtrHolderImpl() override { delete cell_; }
        CPtrHolderImpl(const CPtrHolderImpl&) = delete;
        CPtrHolderImpl& operator=(const CPtrHolderImpl&) = delete;

        void destroy() override { delete this; }
        void* get() override { return cell_; }

    private:
        P<T>* cell_;
    };

    // The process-wide holder. `factory` holds one reference to the registry while the
    // marker words say it is usable.
    struct Holder {
        static constexpr std::uint32_t ReadyWords[2] = {0x3D92A405u, 0x73DF5089u};
        static constexpr std::uint32_t BusyWords[2] = {0x4EA3B516u, 0x84E0619Au};

        CGlobalObjFactory* factory;
        std::uint32_t ready[2];
        std::uint32_t busy[2];

        bool isReady() const { return ready[0] == ReadyWords[0] && ready[1] == ReadyWords[1]; }
    };

    // Builds the holder on first use; other first callers wait until it is built, and a
    // failed build is tried again by the next call. After the tear-down at process end every
    // call throws CError: a late accessor is a programming error that must not hang the
    // process (as it would at library unload).
    static Holder& instance();

    // The accessor's work: takes the process-wide registry for the call and returns its
    // pointer for `key`, made by `creator` when missing.
    template <class T> static P<T>& access(const void* key, void (*creator)(P<T>&))
    {
        P<CGlobalObjFactory> factory = instance().factory;
        return factory->getOrCreate<T>(key, creator);
    }

    // A registry of its own, for a holder or a test. The process-wide one comes from
    // instance().
    CGlobalObjFactory();
    ~CGlobalObjFactory() override;

    // The pointer the registry holds for `key`; the creator runs when there is none, with the
    // creation lock held (it may ask for other singletons on the same thread). The reference
    // stays valid until the registry is destroyed. A creator that throws registers nothing.
    template <class T> P<T>& getOrCreate(const void* key, void (*creator)(P<T>&))
    {
        if (IPtrHolder* holder = find(key)) return *static_cast<P<T>*>(holder->get());
        CreationLock creation(*this);
        if (IPtrHolder* holder = find(key)) return *static_cast<P<T>*>(holder->get());
        P<T> object;
        creator(object);
        IPtrHolder* holder = new CPtrHolderImpl<T>(std::move(object));
        add(key, holder);
        return *static_cast<P<T>*>(holder->get());
    }

private:
    class CreationLock {
    public:
        explicit CreationLock(CGlobalObjFactory& owner);
        ~CreationLock();
        CreationLock(const CreationLock&) = delete;
        CreationLock& operator=(const CreationLock&) = delete;

    private:
        P<IMutex> lock_;
    };

    // Under the map lock.
    IPtrHolder* find(const void* key);
    // Under the map lock; takes ownership of the holder, also when it throws.
    void add(const void* key, IPtrHolder* holder);

    std::map<std::uintptr_t, IPtrHolder*> holders_;
    std::deque<IPtrHolder*> creationOrder_;
    P<IMutexFactory> mutexFactory_;
    P<IMutex> creationLock_;
    P<IMutex> mapLock_;
};

} // namespace tavu
