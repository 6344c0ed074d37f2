#pragma once
#include "tavu/CObject.h"
#include "tavu/IProcessorInformation.h"

#include <cstdint>

namespace tavu::win32 {

// A snapshot of the processor read with CPUID, and the count and architecture Windows reports.
class CProcessorInformation : public CObject, public virtual IProcessorInformation {
public:
    // EAX, EBX, ECX and EDX of one leaf and sub-leaf.
    using Cpuid = void (*)(std::uint32_t leaf, std::uint32_t subLeaf, std::uint32_t registers[4]);
    // The running processor and system.
    CProcessorInformation();
    // Facts fed from elsewhere; `nativeArchitecture` is a wProcessorArchitecture value.
    CProcessorInformation(Cpuid cpuid, std::uint32_t processorCount, std::uint16_t nativeArchitecture);

    String getVendor() override { return vendor_; }
    String getBrandName() override { return brandName_; }
    std::int32_t getStepping() override { return stepping_; }
    std::int32_t getModel() override { return model_; }
    std::int32_t getFamily() override { return family_; }
    std::int32_t getArchitecture() override { return architecture_; }
    std::int32_t getProcessorType() override { return processorType_; }
    std::int32_t getExtendedModel() override { return extendedModel_; }
    std::int32_t getExtendedFamily() override { return extendedFamily_; }
    std::int32_t getBrandIndex() override { return brandIndex_; }
    std::int32_t getL2CacheLineSize() override { return l2LineSize_; }
    std::int32_t getL2CacheAssociativity() override { return l2Associativity_; }
    std::int32_t getL2CacheSize() override { return l2SizeKB_; }
    std::int32_t getProcessorCount() override { return processorCount_; }
    std::int32_t getCoresPerPackage() override { return coresPerPackage_; }

private:
    void read(Cpuid cpuid, std::uint32_t processorCount, std::uint16_t nativeArchitecture);

    String vendor_;
    String brandName_;
    std::int32_t stepping_ = 0;
    std::int32_t model_ = 0;
    std::int32_t family_ = 0;
    std::int32_t architecture_ = 0;
    std::int32_t processorType_ = 0;
    std::int32_t extendedModel_ = 0;
    std::int32_t extendedFamily_ = 0;
    std::int32_t brandIndex_ = 0;
    std::int32_t l2LineSize_ = 0;
    std::int32_t l2Associativity_ = 0;
    std::int32_t l2SizeKB_ = 0;
    std::int32_t processorCount_ = 0;
    std::int32_t coresPerPackage_ = 0;
};

} // namespace tavu::win32
