#include "tavu/CVersion.h"

#include "tavu/CStringFormat.h"
#include "tavu/String.h"

namespace tavu {

CVersion::CVersion(std::int32_t major, std::int32_t minor, std::int32_t build, std::int32_t revision)
    : major_(major), minor_(minor), build_(build), revision_(revision)
{
}

String CVersion::toString() const
{
    CStringFormat format(String("%d.%d.%d.%d"));
    format.addInt32(major_).addInt32(minor_).addInt32(build_).addInt32(revision_);
    return format.str();
}

} // namespace tavu
