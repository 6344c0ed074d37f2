#pragma once
// The drive's open driver for objects that call its media operations themselves: they take
// the drive's lock, use the context and leave the lock again. GetDriverContext takes no lock
// and answers null once the drive is closed.
#include "orbx/IInterface.h"

struct DriverContext;

namespace orbx {

class IDriverContextGuard : public IInterface {
public:
    virtual void Lock() = 0;                                                 // slot 3
    virtual DriverContext* GetDriverContext() = 0;                           // slot 4
    virtual void Unlock() = 0;                                               // slot 5

protected:
    ~IDriverContextGuard() = default;
};

} // namespace orbx
