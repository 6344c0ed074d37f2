#pragma once
#include "tavu/CObject.h"
#include "tavu/DateTimeFields.h"

#include <cstdint>

namespace tavu {

// A calendar date and time to the second with the offset of its zone. Fractions of a second
// are dropped. Immutable.
class CDateTime : public CObject {
public:
    // The offset that marks a value in UTC: outside every real zone offset.
    static constexpr std::int32_t UTCOffset = 1440;

    // The local wall-clock reading of a time value (microseconds or milliseconds since
    // 1900-01-01 00:00:00 UTC).
    static CDateTime fromLocalMicros(std::int64_t micros);
    static CDateTime fromLocalMillis(std::int64_t millis);
    // The UTC reading.
    static CDateTime fromSystemMicros(std::int64_t micros);
    static CDateTime fromSystemMillis(std::int64_t millis);

    std::int32_t getYear() const { return year_; }
    std::int32_t getMonth() const { return month_; }
    std::int32_t getDay() const { return day_; }
    std::int32_t getHour() const { return hour_; }
    std::int32_t getMinute() const { return minute_; }
    std::int32_t getSecond() const { return second_; }
    // Minutes of local time ahead of UTC, or UTCOffset.
    std::int32_t getOffset() const { return offset_; }
    bool isUTC() const { return offset_ == UTCOffset; }

private:
    CDateTime(const DateTimeFields& fields, std::int32_t offset);

    std::int32_t year_;
    std::int32_t month_;
    std::int32_t day_;
    std::int32_t hour_;
    std::int32_t minute_;
    std::int32_t second_;
    std::int32_t offset_;
};

} // namespace tavu
