#pragma once
// What a host is told while a volume directory is filled from a host folder or copied from
// another directory, and how it steers the run. Implemented by hosts.
#include "orbx/IInterface.h"

namespace orbx {

class IDirectory;
class INode;
class IString;

class IPopulateDirectoryCallback : public IInterface {
public:
    virtual void OnBegin() = 0;                                              // slot 3
    // Every way out of a run except a missing target.
    virtual void OnEnd() = 0;                                                // slot 4
    // Before the directory is filled.
    virtual void OnEnterDirectory(IDirectory* directory) = 0;                // slot 5
    // On a name clash: true keeps survivor (what stays by default), false keeps existing and
    // drops the new node.
    virtual bool ShouldReplace(INode* existing, INode* survivor) = 0;        // slot 6
    virtual bool IsCancelled() = 0;                                          // slot 7
    // True leaves the host file out.
    virtual bool SkipFile(IString* name) = 0;                                // slot 8

protected:
    ~IPopulateDirectoryCallback() = default;
};

} // namespace orbx
