#pragma once
// A file format as serializers describe it: display name, id and extensions. It never
// changes after construction.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IEnum;
class IString;

class IFileFormat : public IInterface {
public:
    virtual IString* GetName() = 0;                                          // slot 3
    // For example "fileformat.discimage.iso".
    virtual IString* GetId() = 0;                                            // slot 4
    // A new enumerator of IString (10) in the order given at construction (".iso", ".img").
    // It keeps the format alive, so it stays valid after the caller released the format.
    virtual IEnum* GetExtensions() = 0;                                      // slot 5
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 6

protected:
    ~IFileFormat() = default;
};

} // namespace orbx
