#pragma once
#include "orbx/IFilesystemEnumerator.h"

namespace orbx {

class IEnum;

class IMultiFilesystemEnumerator : public IFilesystemEnumerator {
public:
    virtual void AddFilesystemEnumerator(IFilesystemEnumerator* enumerator) = 0;     // slot 5
    virtual void RemoveFilesystemEnumerator(IFilesystemEnumerator* enumerator) = 0;  // slot 6
    virtual IEnum* EnumFilesystemEnumerators() = 0;                                  // slot 7

protected:
    ~IMultiFilesystemEnumerator() = default;
};

} // namespace orbx
