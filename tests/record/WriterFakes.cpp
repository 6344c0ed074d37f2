#include "WriterFakes.h"

#include "core/FilePathFunctions.h"
#include "orbx/IString.h"
#include "format/CFileFormat_Impl.h"

#include <filesystem>
#include <fstream>

namespace writertest {

ImageFileSerializer::ImageFileSerializer()
    : format(orbx::Ref<orbx::IFileFormat>::adopt(
          new orbx::CFileFormat_Impl("Disc image", "fileformat.discimage.orbx", ".vordisc\0")))
{
}

orbx::IFileFormat* ImageFileSerializer::FindFormat(orbx::IString* id)
{
    if (!id || std::string(id->GetA()) != "fileformat.discimage.orbx")
        return nullptr;
    return orbx::Ref<orbx::IFileFormat>(format).detach();
}

orbx::IInterface* ImageFileSerializer::Load(orbx::IString*, std::int32_t n, orbx::IString*, orbx::IStatusDevice*)
{
    void* out = nullptr;
    if (!loaded || !loaded->QueryInterface(n, &out))
        return nullptr;
    return static_cast<orbx::IInterface*>(out);
}

bool ImageFileSerializer::Save(orbx::IInterface* object, orbx::IString* url, orbx::IString* formatId,
                               orbx::IStatusDevice*)
{
    savedObjects.push_back(object);
    savedFormatIds.push_back(formatId && formatId->GetA() ? formatId->GetA() : "");
    if (!saveBytes.empty()) {
        auto path = orbx::Ref<orbx::IString>::adopt(orbx::FileUriToPath(url));
        std::ofstream(std::filesystem::path(path->GetW()), std::ios::binary) << saveBytes;
    }
    return saveResult;
}

} // namespace writertest
