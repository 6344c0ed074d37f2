#pragma once
// A serializer that loads objects from read streams and saves them into write streams. The
// library registers none; the stream registry passes the arguments on as they come.
#include "orbx/ISerializer.h"

#include <cstdint>

namespace orbx {

class IEnum;
class IFileFormat;
class IReadStream;
class IStatusDevice;
class IString;
class IWriteStream;

class IStreamSerializer : public ISerializer {
public:
    virtual IEnum* GetSaveFormats(IInterface* object) = 0;                  // slot 3
    virtual IEnum* GetLoadFormats(std::int32_t interfaceNumber) = 0;        // slot 4
    virtual IFileFormat* FindFormat(IString* formatId) = 0;                 // slot 5
    virtual double CanLoad(IReadStream* source, IString* formatId) = 0;     // slot 6
    virtual double CanSave(IInterface* object, IWriteStream* target) = 0;   // slot 7
    virtual IInterface* Load(IReadStream* source, std::int32_t interfaceNumber, IString* formatId,
                             IStatusDevice* sd) = 0;                        // slot 8
    virtual bool Save(IInterface* object, IWriteStream* target, IString* formatId) = 0;  // slot 9

protected:
    ~IStreamSerializer() = default;
};

} // namespace orbx
