#pragma once
#include "tavu/CObject.h"

#include <cstdint>

namespace tavu {

// A four-part version number. Prints as "major.minor.build.revision"; no parser, no order.
class CVersion : public CObject {
public:
    CVersion(std::int32_t major, std::int32_t minor, std::int32_t build, std::int32_t revision);

    std::int32_t getMajor() const { return major_; }
    std::int32_t getMinor() const { return minor_; }
    std::int32_t getBuild() const { return build_; }
    std::int32_t getRevision() const { return revision_; }

    String toString() const override;

private:
    std::int32_t major_;
    std::int32_t minor_;
    std::int32_t build_;
    std::int32_t revision_;
};

} // namespace tavu
