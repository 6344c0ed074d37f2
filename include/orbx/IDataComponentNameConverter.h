#pragma once
// Names for a data project's files that the chosen file systems accept.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IDataComponentNamespace;
class IString;

class IDataComponentNameConverter : public IInterface {
public:
    // A namespace in which every name made is unique (one reference); null for converters
    // without memory of earlier names.
    virtual IDataComponentNamespace* CreateNamespace() = 0;                   // slot 3
    // A legal name for one file or folder (one reference), or null.
    virtual IString* ConvertName(IString* name, bool isFile) = 0;             // slot 4
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                 // slot 5

protected:
    ~IDataComponentNameConverter() = default;
};

} // namespace orbx
