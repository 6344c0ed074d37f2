#include "host/SourceDisc.h"

#include "host/DriveChoice.h"
#include "host/OrbxLibrary.h"

#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/ICDR.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/IURLSerializer.h"
#include "orbx/IDiscImage.h"
#include "orbx/IDiscImageCreator.h"
#include "orbx/IMultiDiscImageCreatorFactory.h"
#include "orbx/ISourceDiscImageCreator.h"
#include "orbx/IProject.h"

#include <windows.h>

namespace host {

using orbx::Ref;

Ref<orbx::IDiscImageCreator> sourceCreator(const OrbxLibrary& library, const char* projectMaker, orbx::ICDR* source,
                                           orbx::IStatusDevice* status)
{
    Ref<orbx::IProject> project = library.make<orbx::IProject>(projectMaker, orbx::iid::Project);
    Ref<orbx::IMultiDiscImageCreatorFactory> registry = library.make<orbx::IMultiDiscImageCreatorFactory>(
        "ORBX_Project_GetGlobalDiscImageCreatorFactory", orbx::iid::MultiDiscImageCreatorFactory);
    if (!project || !registry)
        return {};
    Ref<orbx::IDiscImageCreator> creator = Ref<orbx::IDiscImageCreator>::adopt(registry->Create(project.get(), status));
    Ref<orbx::ISourceDiscImageCreator> fromDisc =
        orbx::queryAs<orbx::ISourceDiscImageCreator>(creator.get(), orbx::iid::SourceDiscImageCreator);
    if (!fromDisc || !fromDisc->SetSource(source))
        return {};
    return creator;
}

bool saveImage(const OrbxLibrary& library, orbx::IDiscImage* image, const std::wstring& path, const char* formatId,
               orbx::IStatusDevice* status)
{
    Ref<orbx::IURLSerializer> serializer =
        library.make<orbx::IURLSerializer>("ORBX_Project_GetGlobalMultiURLSerializer", orbx::iid::URLSerializer);
    Ref<orbx::IString> url = library.fileUrl(path);
    return serializer && url && serializer->Save(image, url.get(), library.text(std::string(formatId)).get(), status);
}

std::string discInDrive(const OrbxLibrary& library, orbx::ICDR* disc)
{
    Ref<orbx::ICDReader_Internal> drive = Ref<orbx::ICDReader_Internal>::adopt(disc->GetDrive());
    return "the " + library.discTypeName(disc->GetDiscType()) + (drive ? " in " + driveTitle(drive.get()) : "");
}

std::uint64_t fileBytes(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return std::uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

} // namespace host
