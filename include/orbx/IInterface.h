#pragma once
// The root of every orbx interface: a reference count and a query by interface number.
//
// Ownership: an object starts with one reference, owned by its creator; a pointer handed
// out through an out parameter or a return value carries one reference that the receiver
// releases. Functions that break this rule say so where they are declared.
//
// Binary layout: the slot order of every orbx interface is what hosts compile against.
// Interfaces declare no C++ destructor (GCC would spend two slots on it); where a layout
// has a destructor slot, the interface declares DeletingDestructor there, which destroys
// the object and frees it when bit 0 of its flags is set. Methods use the compiler's
// member convention on i686 (thiscall).
#include <cstdint>

namespace orbx {

class IInterface {
public:
    virtual std::int32_t AddRef() = 0;                                       // slot 0
    // The remaining count; 0 once the object is destroyed.
    virtual std::int32_t Release() = 0;                                      // slot 1
    // Stores the interface with a reference added and answers true, or stores null and
    // answers false without touching the count.
    virtual bool QueryInterface(std::int32_t interfaceNumber, void** out) = 0;  // slot 2

protected:
    ~IInterface() = default;
};

// Flags of DeletingDestructor.
enum class DestroyFlags : std::uint32_t {
    DestroyOnly = 0,
    Free = 1,
};

} // namespace orbx
