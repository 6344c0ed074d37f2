#pragma once
// The content of a disc-image project: the URL of the image file to be written and,
// optionally, the file format in which it is to be read (null lets the serializers choose).
// Each setter sends ...Changing(new value), stores, then sends ...Changed, also when the
// value does not change. Nothing fails; null is stored as absence.
#include "orbx/IComponent.h"

namespace orbx {

class IDiscImageComponentListener;
class IFileFormat;
class IString;

class IDiscImageComponent : public IComponent {
public:
    // Appended without a reference, then OnAttached.
    virtual void AddListener(IDiscImageComponentListener* listener) = 0;     // slot 6
    // Its first entry: OnDetached, then removed; nothing when absent.
    virtual void RemoveListener(IDiscImageComponentListener* listener) = 0;  // slot 7
    virtual void SetImageURL(IString* url) = 0;                              // slot 8
    virtual void SetImageFormat(IFileFormat* format) = 0;                    // slot 9
    virtual IString* GetImageURL() = 0;                                      // slot 10, referenced or null
    virtual IFileFormat* GetImageFormat() = 0;                               // slot 11, referenced or null

protected:
    ~IDiscImageComponent() = default;
};

} // namespace orbx
