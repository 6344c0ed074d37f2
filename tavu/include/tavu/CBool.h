#pragma once
#include "tavu/CObject.h"
#include "tavu/IBool.h"

namespace tavu {

// setValue changes the box in place: every holder of the box sees the change.
class CBool : public CObject, public virtual IBool {
public:
    explicit CBool(bool value) : value_(value) {}
    void setValue(bool value) override { value_ = value; }
    bool getValue() const override { return value_; }

private:
    bool value_;
};

} // namespace tavu
