#pragma once
// What the data-disc images ask of the creator that made them. The images hold the owner
// without a reference: the creator detaches itself from an image before it goes.
#include <cstdint>

namespace orbx {

class IInterface;
class IWeakReadStream;

class IDataDiscImageOwner {
public:
    // Only the creator still holds the image (its count has just dropped to 1).
    virtual void OnImageReleased(IInterface* image) = 0;
    // The project's weak streams in the creator's order; GetWeakStream without a reference.
    virtual std::int32_t GetWeakStreamCount() = 0;
    virtual IWeakReadStream* GetWeakStream(std::int32_t i) = 0;
    virtual double GetWeakStreamWeight(std::int32_t i) = 0;
    // The room the target offers the new session, in bytes; all ones without a target.
    virtual std::uint64_t GetFreeSpaceInBytes() = 0;

protected:
    ~IDataDiscImageOwner() = default;
};

} // namespace orbx
