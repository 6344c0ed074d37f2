#pragma once
#include "orbx/IFilesystemEnumerator.h"

namespace orbx {

class IEnum;

class IMultiFilesystemEnumerator : public IFilesystemEnumerator {
public:
    virtual void AddFilesystemEnumerator(IFilesystemEnumerator* enumerator) = 0;     // slot 5
    virtual void RemoveFilesystemEnumerator(IFilesystemEnumerator* enumerator) = 0;  // slot 6
    // Walks the live list in registration order, without a copy and without a reference on
    // the entries or on the list's owner: it is good only until the list next changes (an
    // add or a remove) and while the owner lives.
    virtual IEnum* EnumFilesystemEnumerators() = 0;                                  // slot 7

protected:
    ~IMultiFilesystemEnumerator() = default;
};

} // namespace orbx
