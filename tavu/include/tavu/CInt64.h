#pragma once
#include "tavu/CObject.h"
#include "tavu/IInt64.h"

namespace tavu {

// setValue changes the box in place: every holder of the box sees the change.
class CInt64 : public CObject, public virtual IInt64 {
public:
    explicit CInt64(std::int64_t value) : value_(value) {}
    void setValue(std::int64_t value) override { value_ = value; }
    std::int64_t getValue() const override { return value_; }

private:
    std::int64_t value_;
};

} // namespace tavu
