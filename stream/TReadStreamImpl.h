#pragma once
// The interface side of a byte stream: Base is CInterface_Impl or CThreadSafeInterface_Impl
// over IReadStream (12); the stream also answers IReadStreamBase (163) with itself.
#include "orbx/InterfaceNumbers.h"
#include "orbx/IReadStream.h"

namespace orbx {

template <class Base> class TReadStreamImpl : public Base {
public:
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override
    {
        if (interfaceNumber == iid::ReadStreamBase) {
            *out = static_cast<IReadStream*>(this);
            this->AddRef();
            return true;
        }
        return Base::QueryInterface(interfaceNumber, out);
    }
};

} // namespace orbx
