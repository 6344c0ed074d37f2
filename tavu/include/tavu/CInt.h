#pragma once
#include "tavu/CObject.h"
#include "tavu/IInt.h"

namespace tavu {

// setValue changes the box in place: every holder of the box sees the change.
class CInt : public CObject, public virtual IInt {
public:
    explicit CInt(std::int32_t value) : value_(value) {}
    void setValue(std::int32_t value) override { value_ = value; }
    std::int32_t getValue() const override { return value_; }

private:
    std::int32_t value_;
};

} // namespace tavu
