#pragma once
// Identity and cache facts of the processor and the count the operating system reports.
#include "tavu/IBase.h"
#include "tavu/String.h"

#include <cstdint>

namespace tavu {

class IProcessorInformation : public virtual IBase {
public:
    virtual String getVendor() = 0;                    // slot 0
    virtual String getBrandName() = 0;                 // slot 1
    virtual std::int32_t getStepping() = 0;            // slot 2
    virtual std::int32_t getModel() = 0;               // slot 3
    virtual std::int32_t getFamily() = 0;              // slot 4
    // 0 x86 (and any other), 1 x64, 2 ARM.
    virtual std::int32_t getArchitecture() = 0;        // slot 5
    virtual std::int32_t getProcessorType() = 0;       // slot 6
    virtual std::int32_t getExtendedModel() = 0;       // slot 7
    virtual std::int32_t getExtendedFamily() = 0;      // slot 8
    virtual std::int32_t getBrandIndex() = 0;          // slot 9
    virtual std::int32_t getL2CacheLineSize() = 0;     // slot 10
    // The processor's own associativity code.
    virtual std::int32_t getL2CacheAssociativity() = 0; // slot 11
    // Kilobytes.
    virtual std::int32_t getL2CacheSize() = 0;         // slot 12
    virtual std::int32_t getProcessorCount() = 0;      // slot 13
    virtual std::int32_t getCoresPerPackage() = 0;     // slot 14
};

} // namespace tavu
