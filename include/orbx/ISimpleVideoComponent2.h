#pragma once
// The simple-video component with its sequences: each an ordered list of segment ids with
// one value per entry. Creating and removing a sequence tells nobody.
#include "orbx/ISimpleVideoComponent.h"

namespace orbx {

class ISimpleVideoSequence;

class ISimpleVideoComponent2 : public ISimpleVideoComponent {
public:
    // A new empty sequence at the end of the list, referenced for the caller; null without
    // memory.
    virtual ISimpleVideoSequence* CreateSequence() = 0;                          // slot 18
    // The list entry goes and two references are released: the list's and the caller's,
    // which the call takes over. A sequence not in the list: nothing.
    virtual void RemoveSequence(ISimpleVideoSequence* sequence) = 0;             // slot 19
    // Keeps the component alive; the list must not change while it is in use.
    virtual IEnum* EnumSequences() = 0;                                          // slot 20

protected:
    ~ISimpleVideoComponent2() = default;
};

} // namespace orbx
