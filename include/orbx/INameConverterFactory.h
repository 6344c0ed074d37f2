#pragma once
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class INameConverter;

class INameConverterFactory : public IInterface {
public:
    // A new, independent converter of the factory's kind with one reference; null when
    // memory runs out.
    virtual INameConverter* CreateNameConverter() = 0;                        // slot 3
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                 // slot 4

protected:
    ~INameConverterFactory() = default;
};

} // namespace orbx
