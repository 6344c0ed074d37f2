#pragma once
#include "tavu/CObject.h"
#include "tavu/IDouble.h"

namespace tavu {

// setValue changes the box in place: every holder of the box sees the change.
class CDouble : public CObject, public virtual IDouble {
public:
    explicit CDouble(double value) : value_(value) {}
    void setValue(double value) override { value_ = value; }
    double getValue() const override { return value_; }

private:
    double value_;
};

} // namespace tavu
