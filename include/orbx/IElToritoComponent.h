#pragma once
// The boot settings of a data disc: the source URL of the boot image and the boot options
// text ("bootimage.raw:" + platform + ";" + emulation + ";" + two numbers, each followed by
// ";"). Stored, never read or checked here; the volume builder listens and interprets them.
// Each setter sends ...Changing(new value) before and ...Changed after, also for the same
// value. Nothing fails; null is a valid value of both.
#include "orbx/IComponent.h"

namespace orbx {

class IElToritoComponentListener;
class IString;

class IElToritoComponent : public IComponent {
public:
    // Appended without a reference and without a duplicate check; answers its OnAttached.
    virtual bool AddListener(IElToritoComponentListener* listener) = 0;      // slot 6
    // Its first entry: OnDetached, then removed.
    virtual void RemoveListener(IElToritoComponentListener* listener) = 0;   // slot 7
    virtual void SetBootImageSource(IString* url) = 0;                       // slot 8
    virtual void SetBootOptions(IString* options) = 0;                       // slot 9
    // Referenced, or null.
    virtual IString* GetBootImageSource() = 0;                               // slot 10
    virtual IString* GetBootOptions() = 0;                                   // slot 11

protected:
    ~IElToritoComponent() = default;
};

} // namespace orbx
