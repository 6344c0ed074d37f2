#pragma once
// The sink of messages, progress values and abort polls. The context values of Message and
// the progress kind are chosen by each sender; a status device forwards them unchanged.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IProperties;

class IStatusDevice : public IInterface {
public:
    // messageClass 0 to 4; nonzero filtered means messages of that class are not sent.
    virtual void SetClassFilter(std::int32_t messageClass, std::uint8_t filtered) = 0;  // slot 3
    virtual std::uint8_t GetClassFilter(std::int32_t messageClass) = 0;     // slot 4
    virtual bool IsFiltered(std::int32_t messageId) = 0;                    // slot 5
    virtual void Message(std::int32_t context1, std::int32_t context2, std::int32_t messageId,
                         IProperties* parameters) = 0;                      // slot 6
    virtual void SetProgress(std::int32_t kind, std::int32_t percent) = 0;  // slot 7
    virtual void SetProgress2(std::int32_t kind, std::int32_t percent) = 0; // slot 8
    virtual bool IsAborted(std::int32_t kind) = 0;                          // slot 9
    // An empty set with one reference; null when memory runs out.
    virtual IProperties* CreateProperties() = 0;                            // slot 10
    virtual void SetSpeed(std::int32_t kind, std::uint64_t value) = 0;      // slot 11

protected:
    ~IStatusDevice() = default;
};

} // namespace orbx
