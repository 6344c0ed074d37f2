#pragma once
#include "tavu/CObject.h"
#include "tavu/IFileTimes.h"

namespace tavu {

// The three times of a file, fixed at construction. With noZoneConversion the date-time
// getters read the times without any zone offset; otherwise in the local zone of each
// instant.
class CFileTimes : public CObject, public virtual IFileTimes {
public:
    CFileTimes(std::int64_t creationTime, std::int64_t lastAccessTime, std::int64_t lastWriteTime,
               bool noZoneConversion);

    CDateTime getCreationTime() const override;
    CDateTime getLastAccessTime() const override;
    CDateTime getLastWriteTime() const override;
    std::int64_t getCreationTimeValue() const override { return creationTime_; }
    std::int64_t getLastAccessTimeValue() const override { return lastAccessTime_; }
    std::int64_t getLastWriteTimeValue() const override { return lastWriteTime_; }

private:
    CDateTime toDateTime(std::int64_t millis) const;

    std::int64_t creationTime_;
    std::int64_t lastAccessTime_;
    std::int64_t lastWriteTime_;
    bool noZoneConversion_;
};

} // namespace tavu
