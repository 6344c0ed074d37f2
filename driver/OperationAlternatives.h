#pragma once
// The implementations a drive database may choose between: one list per configurable
// operation, the six driver operations first, then the media slots. A database names an
// implementation by its position in the list, so positions never move and an implementation
// that is built later takes the position kept for it. A position whose implementation is not
// in this build holds null; choosing it changes nothing.
#include <cstdint>

#include "driver/MediaDriver.h"

// Any driver operation or media operation as a list stores it; the list's target gives its type.
using AnyOperation = void (*)();

struct OperationAlternatives {
    const char* name;             // the operation's name in the drive database
    bool driverOperation;         // the target is a driver operation, else a media slot
    std::int32_t target;          // the driver operation's number or the slot's
    const AnyOperation* entries;  // count positions, then a closing null
    std::int32_t count;
};

constexpr int kAlternativeListCount = 34;
// In the database's order: "OpenTray", "CloseTray", "GetBufferCapacity", "ModeSense", ...
extern const OperationAlternatives kOperationAlternatives[kAlternativeListCount];

// The list of an operation name (exact spelling), null for an operation that cannot be configured.
const OperationAlternatives* FindOperationAlternatives(const char* name);

// Stores the implementation at position in the driver copy: in the driver operation, or in
// the slot of discType's table (the copy's own table, so other disc types keep theirs). False,
// and nothing changed, for a position outside the list, one that holds null, or a missing table.
bool SetAlternative(MediaDriver* copy, const OperationAlternatives& list, std::int32_t discType,
                    std::int32_t position);

// The first position holding the driver's current implementation; -1 when the operation is
// empty or its implementation is not in the list. discType is ignored for driver operations.
std::int32_t AlternativePosition(const MediaDriver& driver, const OperationAlternatives& list, std::int32_t discType);
