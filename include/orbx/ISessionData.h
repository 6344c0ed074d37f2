#pragma once
// One session of a sessioned disc image: its descriptor and the block stream that holds
// exactly the descriptor's GetTotalBlocks blocks of its block size, in its read mode.
#include "orbx/IInterface.h"

namespace orbx {

class IBlockReadStream;
class ISessionDescriptor;

class ISessionData : public IInterface {
public:
    // With a reference, or null.
    virtual ISessionDescriptor* GetDescriptor() = 0;                         // slot 3
    // With a reference, or null.
    virtual IBlockReadStream* GetStream() = 0;                               // slot 4

protected:
    ~ISessionData() = default;
};

} // namespace orbx
