#pragma once
// A serializer that loads objects from, and saves them to, files named by URL.
#include "orbx/ISerializer.h"

#include <cstdint>

namespace orbx {

class IEnum;
class IFileFormat;
class IStatusDevice;
class IString;

class IURLSerializer : public ISerializer {
public:
    // The formats in which the object can be saved; with a null object, every format this
    // serializer saves. A new enumerator of IFileFormat, or null.
    virtual IEnum* GetSaveFormats(IInterface* object) = 0;                  // slot 3
    // The formats whose files load into an object answering interfaceNumber (0: any).
    virtual IEnum* GetLoadFormats(std::int32_t interfaceNumber) = 0;        // slot 4
    virtual IFileFormat* FindFormat(IString* formatId) = 0;                 // slot 5
    // formatId may be null: the serializer then judges by the URL (or the file's content).
    virtual double CanLoad(IString* url, IString* formatId) = 0;            // slot 6
    virtual double CanSave(IInterface* object, IString* url, IString* formatId) = 0;  // slot 7
    // The loaded object queried for interfaceNumber, or null. A null status device means
    // the manager's default one.
    virtual IInterface* Load(IString* url, std::int32_t interfaceNumber, IString* formatId,
                             IStatusDevice* sd) = 0;                        // slot 8
    virtual bool Save(IInterface* object, IString* url, IString* formatId, IStatusDevice* sd) = 0;  // slot 9
    // Slot 10 is the destructor of a plain serializer; the registry puts two operations
    // there first, so the slot is not declared here.

protected:
    ~IURLSerializer() = default;
};

} // namespace orbx
