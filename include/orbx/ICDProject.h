#pragma once
// A disc's planned sessions kept as one byte stream (interface 43): built from the sessions
// planned on a disc object, loaded from such a stream or file, and planned again on a blank
// disc. The manager's CreateCDProject makes it.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class ICDR;
class IReadStream;
class IString;

class ICDProject : public IInterface {
public:
    // Does nothing.
    virtual void Reserved(std::uint32_t) = 0;                                // slot 3
    // Always 15.
    virtual std::int32_t GetTypeCode() = 0;                                  // slot 4
    // Takes the disc's sessions as they are planned now; the disc is referenced.
    virtual bool BuildFromDisc(ICDR* disc) = 0;                              // slot 5
    // False, the object unchanged, for a stream that is not a well-formed project file.
    virtual bool LoadFromStream(IReadStream* stream) = 0;                    // slot 6
    virtual bool LoadFromFile(IString* path) = 0;                            // slot 7
    // False when nothing is built or loaded.
    virtual bool SaveToFile(IString* path) = 0;                              // slot 8
    // The whole file as a stream, with a reference; null when nothing is built or loaded.
    virtual IReadStream* GetStream() = 0;                                    // slot 9
    // Removes the disc's planned sessions, then plans the kept ones; false for a disc that
    // is not blank or when nothing is built or loaded.
    virtual bool ApplyToDisc(ICDR* disc) = 0;                                // slot 10
    // False without a disc given to BuildFromDisc.
    virtual bool IsDiscChanged() = 0;                                        // slot 11
    // True without a disc given to BuildFromDisc.
    virtual bool LockTray(bool lock) = 0;                                    // slot 12
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 13

protected:
    ~ICDProject() = default;
};

} // namespace orbx
