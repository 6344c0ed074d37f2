#pragma once
// A session's descriptor and data stream, held together. No lock.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/ISessionData.h"
#include "orbx/ISessionDescriptor.h"
#include "orbx/IBlockReadStream.h"

namespace orbx {

class CSessionData_Impl : public CInterface_Impl<ISessionData, iid::SessionData> {
public:
    // Both empty.
    CSessionData_Impl() = default;
    // Takes a reference on each.
    CSessionData_Impl(ISessionDescriptor* descriptor, IBlockReadStream* stream)
        : descriptor_(descriptor), stream_(stream)
    {
    }

    ISessionDescriptor* GetDescriptor() override { return Ref<ISessionDescriptor>(descriptor_).detach(); }
    IBlockReadStream* GetStream() override { return Ref<IBlockReadStream>(stream_).detach(); }

protected:
    ~CSessionData_Impl() override = default;

private:
    Ref<ISessionDescriptor> descriptor_;
    Ref<IBlockReadStream> stream_;
};

} // namespace orbx
