#pragma once
#include "tavu/CObject.h"
#include "tavu/ITimeManager.h"
#include "tavu/win32/windowsApi.h"

#include <cstdint>
#include <optional>

namespace tavu::win32 {

// The clock and calendar over Windows. The zone conversions use the Windows functions where
// the system has them and the zone record's own rules where it has not. The current time
// comes from the library's replaceable clock. Not changed after construction.
class CTimeManager : public CObject, public virtual ITimeManager {
public:
    // The system's current time zone.
    CTimeManager();
    // A fixed zone in place of the system's, for every reading and conversion.
    explicit CTimeManager(const TIME_ZONE_INFORMATION& zone);

    std::int64_t getCurrentTimeMillis() override;
    std::int64_t getCurrentTimeMicros() override;
    void getLocalTime(DateTimeFields& out) override;
    void getSystemTime(DateTimeFields& out) override;
    void localToSystemTime(DateTimeFields& out, const DateTimeFields& local) override;
    void systemToLocalTime(DateTimeFields& out, const DateTimeFields& utc) override;
    void millisToLocalFields(DateTimeFields& out, std::int64_t millis) override;
    void microsToLocalFields(DateTimeFields& out, std::int64_t micros) override;
    void millisToSystemFields(DateTimeFields& out, std::int64_t millis) override;
    void microsToSystemFields(DateTimeFields& out, std::int64_t micros) override;
    // A record that Windows rejects (month 13 and the like) gives 0.
    std::int64_t localFieldsToMicros(DateTimeFields local) override;
    std::int64_t localFieldsToMillis(DateTimeFields local) override;
    std::int64_t systemFieldsToMillis(DateTimeFields& utc) override;
    std::int64_t systemFieldsToMicros(DateTimeFields& utc) override;
    std::int64_t getStandardOffset() override;
    std::int64_t getOffsetAt(std::int64_t micros) override;
    std::int64_t systemToLocalMicros(std::int64_t utcMicros) override;
    std::int64_t localToSystemMicros(std::int64_t localMicros) override;
    String formatDate(std::int64_t micros) override;
    String formatTime(std::int64_t micros) override;
    String formatDateTime(std::int64_t micros) override;

private:
    using ZoneConversion = BOOL(WINAPI*)(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* in, SYSTEMTIME* out);
    using ZoneForYear = BOOL(WINAPI*)(USHORT year, DYNAMIC_TIME_ZONE_INFORMATION* dynamicZone,
                                      TIME_ZONE_INFORMATION* zone);

    void lookUpConversions();
    // The zone record now in force; false when the system has none.
    bool currentZone(TIME_ZONE_INFORMATION& out) const;
    // The zone the Windows conversions are given: the fixed one, or null for the system's.
    const TIME_ZONE_INFORMATION* conversionZone() const { return fixedZone_ ? &*fixedZone_ : nullptr; }
    void microsToFields(DateTimeFields& out, std::int64_t micros, bool local);
    // A converted system time read back with the microseconds below its millisecond that
    // the conversion could not carry.
    static std::int64_t withSubMillisecond(const SYSTEMTIME& converted, std::int64_t original,
                                           const SYSTEMTIME& originalTime);

    ZoneConversion tzLocalToSystem_ = nullptr;
    ZoneConversion systemToTzLocal_ = nullptr;
    ZoneForYear zoneForYear_ = nullptr;
    std::optional<TIME_ZONE_INFORMATION> fixedZone_;
};

} // namespace tavu::win32
