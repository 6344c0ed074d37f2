#pragma once
// The alternatives lists the mapper chooses from, by operation name: the library's own, or a
// caller's (tests put lists of their own fakes here).
#include "driver/OperationAlternatives.h"

#include <cstring>

namespace drvdb {

struct AlternativeLists {
    const OperationAlternatives* lists = kOperationAlternatives;
    int count = kAlternativeListCount;

    // The list of exactly this name, null when there is none.
    const OperationAlternatives* find(const char* name) const
    {
        for (int i = 0; i < count; ++i)
            if (std::strcmp(lists[i].name, name) == 0)
                return &lists[i];
        return nullptr;
    }
};

} // namespace drvdb
