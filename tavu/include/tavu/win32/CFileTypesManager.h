#pragma once
#include "tavu/CObject.h"
#include "tavu/IFileTypesManager.h"
#include "tavu/P.h"
#include "tavu/win32/CFileType.h"
#include "tavu/win32/windowsApi.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <map>
#include <memory>
#include <vector>

namespace tavu::win32 {

// File types from the shell's associations and the registry's extension keys, kept for the
// life of the manager under their exact extension (".TXT" apart from ".txt") or, for folders,
// programs and shortcuts, under their path. The first complete enumeration keeps the list of
// all types, the registry's first and one group per perceived kind after them. No lock.
class CFileTypesManager : public CObject, public virtual IFileTypesManager {
public:
    // What the manager asks of the system; the tests put synthetic answers behind it.
    class Queries {
    public:
        virtual ~Queries() = default;
        // AssocQueryStringW for the extension with no extra text; false when it fails.
        virtual bool association(const String& extension, ASSOCSTR kind, ASSOCF flags, String& text) = 0;
        // SHGetFileInfoW with the attributes and the flags small icon, system icon index,
        // type name and use file attributes.
        virtual bool fileInfo(const String& path, DWORD attributes, SHFILEINFOW& info) = 0;
        // The name of the subkey of HKEY_CLASSES_ROOT at the index; false at the end.
        virtual bool classKey(DWORD index, String& name) = 0;
        virtual bool hasPerceivedTypes() = 0;
        virtual bool perceivedType(const String& extension, std::int32_t& type) = 0;
    };

    CFileTypesManager();
    explicit CFileTypesManager(std::unique_ptr<Queries> queries);

    bool enumerateFileTypes(IFileTypeEnumCallback* callback, std::uint32_t context) override;
    P<IFileType> getFileTypeByExtension(const String& extension) override;
    P<IFileType> getFileType(const IURI& uri) override;

private:
    P<IFileType> cached(const String& key) const;
    void addGroups(IFileTypeEnumCallback* callback, std::uint32_t context);

    std::unique_ptr<Queries> queries_;
    bool loaded_ = false;
    std::vector<P<CFileType>> types_;
    std::map<std::int32_t, std::vector<std::size_t>> byPerceivedType_;
    std::map<std::wstring, P<IFileType>> cache_;
};

} // namespace tavu::win32
