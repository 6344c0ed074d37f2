#pragma once
#include "tavu/CString.h"

#include <utility>

namespace tavu {

// The shared empty string of one string class: the only kind of string whose isNull() answers
// true. Elem is the element type of the class's constructors.
template <class Elem, class Base> class TNullString : public Base {
public:
    template <class... Args> explicit TNullString(Args&&... args) : Base(std::forward<Args>(args)...) {}
    bool isNull() const override { return true; }
};

} // namespace tavu
