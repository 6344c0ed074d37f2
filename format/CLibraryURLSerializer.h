#pragma once
// The URL serializers of the library's own formats: one family of seven operations that
// differ only in a row of the table in the .cpp (names, extension scores, whether the URL
// must be a file URL, probe, reader, writer and the objects they take). None reads or
// writes a file itself, and none reports anything: a refusal is a score of 0.0, a null
// object or false.
#include "core/CInterface_Impl.h"
#include "orbx/IURLSerializer.h"

#include <cstdint>
#include <vector>

namespace orbx {

struct URLSerializerRow;

class CLibraryURLSerializer : public CInterface_Impl<IURLSerializer, iid::URLSerializer> {
public:
    IEnum* GetSaveFormats(IInterface* object) override;                     // slot 3
    IEnum* GetLoadFormats(std::int32_t interfaceNumber) override;           // slot 4
    // A new format object for the caller, not the one the serializer lists.
    IFileFormat* FindFormat(IString* formatId) override;                    // slot 5
    double CanLoad(IString* url, IString* formatId) override;               // slot 6
    // Judges by the format id alone; a null id scores 0.0.
    double CanSave(IInterface* object, IString* url, IString* formatId) override;  // slot 7
    IInterface* Load(IString* url, std::int32_t interfaceNumber, IString* formatId,
                     IStatusDevice* sd) override;                           // slot 8
    // A null format id is refused.
    bool Save(IInterface* object, IString* url, IString* formatId, IStatusDevice* sd) override;  // slot 9
    virtual void DeletingDestructor(std::uint32_t flags);                   // slot 10

protected:
    // Throws when the format object cannot be made (no project manager, no memory).
    explicit CLibraryURLSerializer(const URLSerializerRow& row);
    ~CLibraryURLSerializer() override;

private:
    bool isOwnId(IString* formatId) const;
    // The URL as the reader and writer take it: a new local path, or the URL itself
    // (referenced); null when a file member is given another scheme.
    IString* target(IString* url) const;
    IEnum* formats(bool all);

    const URLSerializerRow& row_;
    std::vector<IFileFormat*> formats_;
};

// The library's own disc-image file.
class CORBXDiscImageSerializer final : public CLibraryURLSerializer {
public:
    CORBXDiscImageSerializer();
};

// A CUE sheet with one BIN file.
class CCUEBINSerializer final : public CLibraryURLSerializer {
public:
    CCUEBINSerializer();
};

// An ISO image, named by any URL the stream creators know.
class CISOSerializer final : public CLibraryURLSerializer {
public:
    CISOSerializer();
};

// The library's own project file.
class CORBXProjectSerializer final : public CLibraryURLSerializer {
public:
    CORBXProjectSerializer();
};

// The four in the order the URL registry takes them (disc image, CUE/BIN, ISO, project),
// each with one reference; false, with every one made released, when one cannot be made.
bool CreateLibraryURLSerializers(IURLSerializer* (&out)[4]);

} // namespace orbx
