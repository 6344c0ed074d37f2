#pragma once
// What kind of file an extension or a URI names, and every kind the system knows.
#include "tavu/IBase.h"
#include "tavu/IFileType.h"
#include "tavu/IURI.h"
#include "tavu/P.h"
#include "tavu/String.h"

#include <cstdint>

namespace tavu {

class IFileTypeEnumCallback {
public:
    // False stops the enumeration.
    virtual bool onFileType(IFileType* type, std::uint32_t context) = 0;

protected:
    ~IFileTypeEnumCallback() = default;
};

class IFileTypesManager : public virtual IBase {
public:
    // False when the callback stopped it; a stopped enumeration reads the system again next time.
    virtual bool enumerateFileTypes(IFileTypeEnumCallback* callback, std::uint32_t context) = 0; // slot 0
    // The extension with its point; null when the system knows no such type.
    virtual P<IFileType> getFileTypeByExtension(const String& extension) = 0;                     // slot 1
    virtual P<IFileType> getFileType(const IURI& uri) = 0;                                        // slot 2
};

// The process-wide manager, made by the first call.
P<IFileTypesManager>& getFileTypesManager();
void createFileTypesManager(P<IFileTypesManager>& out);

} // namespace tavu
