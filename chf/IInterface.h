#pragma once

namespace chf {

// Virtual root of every chunk-file interface. The chunk-file classes keep their own reference
// counts outside the tavu object model; this base only gives them one virtual destructor.
class IInterface {
public:
    virtual ~IInterface() = default;
};

} // namespace chf
