#pragma once
// Time values are signed 64-bit microseconds since 1900-01-01 00:00:00 UTC; the "Millis"
// forms count milliseconds since the same moment. A local time value is a count whose
// calendar reading is the local wall-clock time.
#include "tavu/DateTimeFields.h"
#include "tavu/IBase.h"
#include "tavu/P.h"
#include "tavu/String.h"

#include <cstdint>

namespace tavu {

class ITimeManager : public virtual IBase {
public:
    virtual std::int64_t getCurrentTimeMillis() = 0;                                        // slot 0
    virtual std::int64_t getCurrentTimeMicros() = 0;                                        // slot 1
    // Whole seconds; field 9 is the local offset in minutes.
    virtual void getLocalTime(DateTimeFields& out) = 0;                                     // slot 2
    // Whole seconds; the offset fields are 0.
    virtual void getSystemTime(DateTimeFields& out) = 0;                                    // slot 3
    // On failure of the conversion the out record is a copy of the input.
    virtual void localToSystemTime(DateTimeFields& out, const DateTimeFields& local) = 0;   // slot 4
    virtual void systemToLocalTime(DateTimeFields& out, const DateTimeFields& utc) = 0;     // slot 5
    virtual void millisToLocalFields(DateTimeFields& out, std::int64_t millis) = 0;         // slot 6
    virtual void microsToLocalFields(DateTimeFields& out, std::int64_t micros) = 0;         // slot 7
    virtual void millisToSystemFields(DateTimeFields& out, std::int64_t millis) = 0;        // slot 8
    virtual void microsToSystemFields(DateTimeFields& out, std::int64_t micros) = 0;        // slot 9
    virtual std::int64_t localFieldsToMicros(DateTimeFields local) = 0;                     // slot 10
    virtual std::int64_t localFieldsToMillis(DateTimeFields local) = 0;                     // slot 11
    // Fields 0 to 6 are read; the day of the week is written back.
    virtual std::int64_t systemFieldsToMillis(DateTimeFields& utc) = 0;                     // slot 12
    virtual std::int64_t systemFieldsToMicros(DateTimeFields& utc) = 0;                     // slot 13
    // Microseconds; daylight saving is not included.
    virtual std::int64_t getStandardOffset() = 0;                                           // slot 14
    // Microseconds of local time ahead of UTC at that moment.
    virtual std::int64_t getOffsetAt(std::int64_t micros) = 0;                              // slot 15
    virtual std::int64_t systemToLocalMicros(std::int64_t utcMicros) = 0;                   // slot 16
    virtual std::int64_t localToSystemMicros(std::int64_t localMicros) = 0;                 // slot 17
    // In the user's short format; no zone conversion (pass a local time value for a local
    // reading). Empty when formatting fails.
    virtual String formatDate(std::int64_t micros) = 0;                                     // slot 18
    virtual String formatTime(std::int64_t micros) = 0;                                     // slot 19
    virtual String formatDateTime(std::int64_t micros) = 0;                                 // slot 20
};

// Hands the first reference of a new platform time manager to `out`.
void createTimeManager(P<ITimeManager>& out);

// The registry's time manager, made on first use. No reference is added: the registry keeps
// it until it is torn down.
ITimeManager* getTimeManager();

} // namespace tavu
