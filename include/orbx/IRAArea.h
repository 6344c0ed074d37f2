#pragma once
// A random-access area: an ISRArea that can be formatted and whose written end can be set
// while a background format has not reached it.
#include "orbx/ISRArea.h"

#include <cstdint>

namespace orbx {

class IEnum;
class IRAAreaFormat;

class IRAArea : public ISRArea {
public:
    // The formats the medium offers (IRAAreaFormat), one reference for the caller.
    virtual IEnum* EnumFormats() = 0;                                        // slot 22
    // Formats with an entry of EnumFormats; progress on channel 26.
    virtual bool Format(IRAAreaFormat* format) = 0;                          // slot 23
    virtual std::uint64_t GetAreaStart() = 0;                                // slot 24
    virtual std::uint64_t GetAreaRecordedEnd() = 0;                          // slot 25
    virtual std::uint64_t GetRecordedLength() = 0;                           // slot 26
    virtual bool IsFormatIncomplete() = 0;                                   // slot 27
    virtual void SetWrittenEnd(std::uint64_t address) = 0;                   // slot 28

protected:
    ~IRAArea() = default;
};

} // namespace orbx
