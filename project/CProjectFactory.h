#pragma once
// The base of the project factories: a display name, a type id and the manager, with an
// interlocked count (the data factories are shared between threads; for the others it
// costs nothing that matters). The kinds' classes give Create and DeletingDestructor; the
// class has no C++ virtual destructor, so that a kind's own operations can follow slot 6.
#include "orbx/Ref.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/IFactory.h"

#include <atomic>
#include <cstdint>
#include <new>

namespace orbx {

class IManager;

class CProjectFactory : public IFactory {
public:
    CProjectFactory(const CProjectFactory&) = delete;
    CProjectFactory& operator=(const CProjectFactory&) = delete;

    std::int32_t AddRef() override;                                          // slot 0
    std::int32_t Release() override;                                         // slot 1
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;  // slot 2
    IString* GetName() override;                                             // slot 4
    IString* GetType() override;                                             // slot 5

protected:
    // The manager is referenced; both texts are made with its wide-text string maker.
    // Throws std::bad_alloc when they cannot be made.
    CProjectFactory(IManager* manager, const wchar_t* displayName, const wchar_t* typeId);
    ~CProjectFactory();

    IManager* manager() const { return manager_.get(); }
    IString* typeId() const { return typeId_.get(); }     // not referenced

    // The project built by make(), as the face that it answers for 0; null when a part of it
    // cannot be made.
    template <class Make> IInterface* createWith(Make make)
    {
        try {
            auto* project = make();
            void* out = nullptr;
            project->QueryInterface(0, &out);
            project->Release();
            return static_cast<IInterface*>(out);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }

private:
    std::atomic<std::int32_t> count_{1};
    Ref<IString> name_;
    Ref<IString> typeId_;
    Ref<IManager> manager_;
};

} // namespace orbx
