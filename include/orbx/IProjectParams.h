#pragma once
// The project-wide settings that image creators react to: an image mode (1 asks to close the
// disc after this session) and three optional texts (the id of the disc that the project
// continues, the target's disc-type and category names). Stored, never interpreted.
// Every setter tells the listeners first and stores afterwards, also when the value does not
// change. Nothing sets the last error.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IProjectParamsListener;
class IString;

class IProjectParams : public IInterface {
public:
    // Appended without a reference (the same listener may stand twice), then OnAttached(this).
    virtual void AddListener(IProjectParamsListener* listener) = 0;          // slot 3
    // Its first entry: OnDetached(this), then removed; nothing when absent.
    virtual void RemoveListener(IProjectParamsListener* listener) = 0;       // slot 4
    virtual bool IsImageModeFixed() = 0;                                     // slot 5
    virtual std::int32_t GetImageMode() = 0;                                 // slot 6
    // False, with nothing changed and nobody told, when the mode is fixed and mode is not 1.
    virtual bool SetImageMode(std::int32_t mode) = 0;                        // slot 7
    // Null clears the text (and is passed on as null).
    virtual void SetDiscId(IString* id) = 0;                                 // slot 8
    // Referenced, or null.
    virtual IString* GetDiscId() = 0;                                        // slot 9
    virtual IString* GetDiscTypeName() = 0;                                  // slot 10
    virtual void SetDiscTypeName(IString* name) = 0;                         // slot 11
    virtual void SetDiscCategoryName(IString* name) = 0;                     // slot 12
    virtual IString* GetDiscCategoryName() = 0;                              // slot 13
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 14

protected:
    ~IProjectParams() = default;
};

} // namespace orbx
