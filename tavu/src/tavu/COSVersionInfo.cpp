#include "tavu/COSVersionInfo.h"

namespace tavu {

COSVersionInfo::COSVersionInfo(const String& name, std::int32_t major, std::int32_t minor, std::int32_t build,
                               std::int32_t revision)
    : CVersion(major, minor, build, revision), name_(name)
{
}

} // namespace tavu
