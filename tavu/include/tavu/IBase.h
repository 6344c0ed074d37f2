#pragma once
// Root of the base library's object model.
//
// Ownership: an object handed out by a function carries one reference for the receiver.
// Creator functions hand the first reference of a new object to the caller's P without
// taking another (P<T>::adopt); making a P from a raw pointer takes a reference:
//
//     P<IFoo> a = P<IFoo>::adopt(new CFoo);   // count 1, owned by a
//     P<IFoo> b = a.get();                    // count 2
//     b.reset();                              // count 1
//     // a goes out of scope: count 0, the object is destroyed
//
// Functions that break this rule say so in their declaration comment.
#include <cstdint>
#include <typeinfo>

namespace tavu {

class String;
class IBase;

// One node of the chain of alternative objects that queryCast may name: tried in order when
// the object itself does not implement the wanted interface.
struct CastAlternative {
    IBase* object;
    const CastAlternative* next;
};

class IBase {
public:
    virtual ~IBase() = default;                               // slot 0
    virtual void addRef() = 0;                                // slot 1
    virtual std::int32_t release() = 0;                       // slot 2
    // Cast hook. The caller sets both outputs to null. Answering false refuses the cast;
    // naming a delegate asks that the delegate be cast instead; naming alternatives asks
    // that they be tried when this object does not implement the wanted type.
    virtual bool queryCast(const std::type_info& wanted, IBase*& delegate,
                           const CastAlternative*& alternatives) = 0;  // slot 3
    virtual String toString() const = 0;                      // slot 4
};

} // namespace tavu
