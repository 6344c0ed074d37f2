#include "tavu/CDateTime.h"

#include "tavu/ITimeManager.h"

namespace tavu {

namespace {
constexpr std::int64_t MicrosPerMilli = 1000;
}

CDateTime::CDateTime(const DateTimeFields& fields, std::int32_t offset)
    : year_(fields.year), month_(fields.month), day_(fields.day), hour_(fields.hour), minute_(fields.minute),
      second_(fields.second), offset_(offset)
{
}

CDateTime CDateTime::fromLocalMicros(std::int64_t micros)
{
    DateTimeFields fields;
    getTimeManager()->microsToLocalFields(fields, micros);
    return CDateTime(fields, fields.offsetMinutes);
}

CDateTime CDateTime::fromLocalMillis(std::int64_t millis)
{
    return fromLocalMicros(millis * MicrosPerMilli);
}

CDateTime CDateTime::fromSystemMicros(std::int64_t micros)
{
    DateTimeFields fields;
    getTimeManager()->microsToSystemFields(fields, micros);
    return CDateTime(fields, UTCOffset);
}

CDateTime CDateTime::fromSystemMillis(std::int64_t millis)
{
    return fromSystemMicros(millis * MicrosPerMilli);
}

} // namespace tavu
