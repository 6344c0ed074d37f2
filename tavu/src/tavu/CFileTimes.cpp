#include "tavu/CFileTimes.h"

#include "tavu/CDateTime.h"

namespace tavu {

CFileTimes::CFileTimes(std::int64_t creationTime, std::int64_t lastAccessTime, std::int64_t lastWriteTime,
                       bool noZoneConversion)
    : creationTime_(creationTime),
      lastAccessTime_(lastAccessTime),
      lastWriteTime_(lastWriteTime),
      noZoneConversion_(noZoneConversion)
{
}

CDateTime CFileTimes::toDateTime(std::int64_t millis) const
{
    return noZoneConversion_ ? CDateTime::fromSystemMillis(millis) : CDateTime::fromLocalMillis(millis);
}

CDateTime CFileTimes::getCreationTime() const
{
    return toDateTime(creationTime_);
}

CDateTime CFileTimes::getLastAccessTime() const
{
    return toDateTime(lastAccessTime_);
}

CDateTime CFileTimes::getLastWriteTime() const
{
    return toDateTime(lastWriteTime_);
}

} // namespace tavu
