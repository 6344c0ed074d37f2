#pragma once
#include "tavu/CVersion.h"
#include "tavu/String.h"

#include <cstdint>

namespace tavu {

// The operating system's version with its display name. The system object fills it as
// (product name, major, minor, 0, build number), so the build number prints fourth.
class COSVersionInfo : public CVersion {
public:
    COSVersionInfo(const String& name, std::int32_t major, std::int32_t minor, std::int32_t build,
                   std::int32_t revision);

    const String& getName() const { return name_; }

private:
    String name_;
};

} // namespace tavu
