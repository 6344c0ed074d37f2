#pragma once
// The fallback rules of either database form, in source order; the forms only fill the list.
#include "drvdb/IFallbacks.h"

#include <string>
#include <vector>

namespace drvdb {

struct FallbackEntry {
    std::string discType;  // empty: the rule holds when no disc type is asked for
    std::string id;
    double value;
    double fallback;
};

class CFallbacks : public IFallbacks {
public:
    void release() override { delete this; }
    bool lookup(const char* discType, const char* id, double value, double* fallback) override;

    void add(FallbackEntry entry) { entries_.push_back(std::move(entry)); }
    const std::vector<FallbackEntry>& entries() const { return entries_; }

private:
    std::vector<FallbackEntry> entries_;
};

} // namespace drvdb
