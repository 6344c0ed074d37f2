#pragma once
#include "tavu/CObject.h"
#include "tavu/IArray.h"

#include <cstdint>

namespace tavu {

// Delivers the elements of its sub-enumerators (of interface Sub) one after the other. It is
// filled first: once any enumerator operation has been called (getCount and reset included),
// addEnum throws CInvalidObjectStateError. A reset does not reset the sub-enumerators: one
// read to its end contributes nothing afterwards. CMultiEnum and CConstMultiEnum are its two
// faces; only how an element is taken differs between them.
template <class Sub> class TMultiEnum : public CObject, public virtual Sub {
public:
    // Its getCount is taken now, once. A null sub throws CInvalidArgError.
    void addEnum(Sub* sub);

    bool hasMoreElements() override;
    // The sum of the sub-enumerators' counts, or -1 when one of them did not know its own.
    std::int32_t getCount() override;
    void reset() override;

protected:
    TMultiEnum();
    // The sub-enumerator that delivers the next element; throws CEndOfEnumError at the end.
    Sub& nextSource();

private:
    // Leaves current on a sub-enumerator with an element to deliver, or null at the end.
    void advance();

    // Destroyed after current_, so the sub-enumerator being read goes first.
    P<IArray> subEnums_;
    P<Sub> current_;
    std::int32_t nextIndex_ = 0;
    std::int32_t count_ = 0;
    bool started_ = false;
};

} // namespace tavu
