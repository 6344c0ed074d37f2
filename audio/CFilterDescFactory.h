#pragma once
// The base of the two filter-description factories: a plain count starting at 1, a display
// name and a type id made once by the manager, and a query answering 0 and 51. The kinds
// give Create and the destructor slot.
#include "orbx/IString.h"
#include "orbx/Ref.h"
#include "orbx/IFactory.h"

#include <cstdint>

namespace orbx {

class IManager;

class CFilterDescFactory : public IFactory {
public:
    CFilterDescFactory(const CFilterDescFactory&) = delete;
    CFilterDescFactory& operator=(const CFilterDescFactory&) = delete;

    std::int32_t AddRef() override { return ++count_; }                     // slot 0
    std::int32_t Release() override;                                         // slot 1
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;  // slot 2
    IString* GetName() override;                                             // slot 4
    IString* GetType() override;                                             // slot 5

protected:
    // Both texts are made with the manager's narrow-text string maker; throws std::bad_alloc
    // without a manager or when they cannot be made.
    CFilterDescFactory(IManager* manager, const char* displayName, const char* typeId);
    ~CFilterDescFactory() = default;

    IString* typeId() const { return typeId_.get(); }                       // not referenced

private:
    std::int32_t count_ = 1;
    Ref<IString> name_;
    Ref<IString> typeId_;
};

} // namespace orbx
