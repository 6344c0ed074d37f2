#pragma once
// A file format described by display name, id and extensions. The narrow forms make their
// strings through the project family's manager (ANSI code page), which must be set first:
// without it, or when a string cannot be made, construction throws.
#include "core/CInterface_Impl.h"
#include "orbx/IFileFormat.h"

#include <vector>

namespace orbx {

class CFileFormat_Impl final : public CInterface_Impl<IFileFormat, iid::FileFormat> {
public:
    // extensions: NUL-terminated texts ended by an empty one, as ".iso\0.img\0\0"; a first
    // text that is empty gives no extension.
    CFileFormat_Impl(const char* name, const char* id, const char* extensions);
    // Each string referenced.
    CFileFormat_Impl(IString* name, IString* id, const std::vector<IString*>& extensions);
    CFileFormat_Impl(const char* name, const char* id, const std::vector<IString*>& extensions);

    IString* GetName() override;                                             // slot 3
    IString* GetId() override;                                               // slot 4
    IEnum* GetExtensions() override;                                         // slot 5
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 6

private:
    ~CFileFormat_Impl() override;

    void adoptNames(const char* name, const char* id);
    void referenceExtensions(const std::vector<IString*>& extensions);
    void releaseAll();

    IString* name_ = nullptr;
    IString* id_ = nullptr;
    std::vector<IString*> extensions_;
};

} // namespace orbx
