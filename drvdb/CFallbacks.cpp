#include "drvdb/CFallbacks.h"

namespace drvdb {

bool CFallbacks::lookup(const char* discType, const char* id, double value, double* fallback)
{
    if (!id)
        return false;
    const std::string type = discType ? discType : "";
    for (const FallbackEntry& e : entries_) {
        if (e.id == id && e.discType == type && e.value == value) {
            if (fallback)
                *fallback = e.fallback;
            return true;
        }
    }
    return false;
}

} // namespace drvdb
