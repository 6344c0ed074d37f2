#pragma once
#include "tavu/CObject.h"
#include "tavu/IFloat.h"

namespace tavu {

// setValue changes the box in place: every holder of the box sees the change.
class CFloat : public CObject, public virtual IFloat {
public:
    explicit CFloat(float value) : value_(value) {}
    void setValue(float value) override { value_ = value; }
    float getValue() const override { return value_; }

private:
    float value_;
};

} // namespace tavu
