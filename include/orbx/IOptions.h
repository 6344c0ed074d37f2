#pragma once
// The host's settings of a write: a map from signed 32-bit keys (OptionKey names them) to
// signed 32-bit values, with listeners. No operation fails or sets the last error, except
// that EnumKeys and Clone answer null, with -120 as the last error, when memory runs out.
// There is no lock: one thread at a time, and not changed while a writer uses it.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IEnum;
class IOptionsListener;

class IOptions : public IInterface {
public:
    // Tells every registered entry (OnValueChanging, in registration order, an entry per
    // registration) before it stores the value.
    virtual void SetValue(std::int32_t key, std::int32_t value) = 0;         // slot 3
    // 0 for a key without an entry.
    virtual std::int32_t GetValue(std::int32_t key) = 0;                     // slot 4
    virtual bool HasValue(std::int32_t key) = 0;                             // slot 5
    // A snapshot of the keys as IConstInt32 (129), ascending in signed order, with a
    // reference for the caller.
    virtual IEnum* EnumKeys() = 0;                                           // slot 6
    // A new object with the same values and no listeners, with a reference for the caller.
    virtual IOptions* Clone() = 0;                                           // slot 7
    // Registers without taking a reference, then calls OnAttached(this).
    virtual void AddListener(IOptionsListener* listener) = 0;                // slot 8
    // Registers with a reference of its own, then calls OnAttached(this).
    virtual void AddOwnedListener(IOptionsListener* listener) = 0;           // slot 9
    // Removes the listener's first owned entry, or when it has none its first unowned one:
    // OnDetached(this), then the reference of an owned entry is dropped.
    virtual void RemoveListener(IOptionsListener* listener) = 0;             // slot 10
    // Detaches the remaining entries in registration order.
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 11

protected:
    ~IOptions() = default;
};

} // namespace orbx
