#pragma once
// The library's IRAAreaFormat: one capacity from READ FORMAT CAPACITIES with the ranges it
// covers.
#include "core/CInterface_Impl.h"
#include "orbx/IRAAreaFormat.h"

#include <cstdint>

namespace orbx {

class CRAAreaFormat final : public CInterface_Impl<IRAAreaFormat, iid::RAAreaFormat> {
public:
    CRAAreaFormat(std::uint8_t kind, std::uint8_t variant, std::uint64_t blockSize,
                  std::uint64_t blockingFactor, std::uint64_t blockCount, std::uint64_t firstStart,
                  std::uint64_t firstLength, std::uint64_t secondStart, std::uint64_t secondLength)
        : kind_(kind), variant_(variant), blockCount_(blockCount), blockingFactor_(blockingFactor),
          blockSize_(blockSize), firstStart_(firstStart), firstLength_(firstLength),
          secondStart_(secondStart), secondLength_(secondLength) {}

    std::uint8_t GetKind() override { return kind_; }                                   // slot 3
    std::uint8_t GetVariant() override { return variant_; }                             // slot 4
    std::uint64_t GetBlockCount() override { return blockCount_; }                      // slot 5
    std::uint64_t GetBlockSize() override { return blockSize_; }                        // slot 6
    std::uint64_t GetBlockingFactor() override { return blockingFactor_; }              // slot 7
    std::uint64_t GetFirstRangeStart() override { return firstStart_; }                 // slot 8
    std::uint64_t GetFirstRangeEnd() override { return firstStart_ + firstLength_; }    // slot 9
    std::uint64_t GetFirstRangeLength() override { return firstLength_; }               // slot 10
    std::uint64_t GetSecondRangeStart() override { return secondStart_; }               // slot 11
    std::uint64_t GetSecondRangeEnd() override { return secondStart_ + secondLength_; } // slot 12
    std::uint64_t GetSecondRangeLength() override { return secondLength_; }             // slot 13
    void DeletingDestructor(std::uint32_t flags) override                               // slot 14
    {
        if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
            delete this;
        else
            this->~CRAAreaFormat();
    }

private:
    ~CRAAreaFormat() override = default;

    std::uint8_t kind_;
    std::uint8_t variant_;
    std::uint64_t blockCount_;
    std::uint64_t blockingFactor_;
    std::uint64_t blockSize_;
    std::uint64_t firstStart_;
    std::uint64_t firstLength_;
    std::uint64_t secondStart_;
    std::uint64_t secondLength_;
};

} // namespace orbx
