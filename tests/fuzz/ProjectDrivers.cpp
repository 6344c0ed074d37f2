// The project file reader, fed through a memory stream. The seed is a data project with a
// tree, sources and property sets, written by the library's own writer.
#include "Drivers.h"
#include "FuzzSupport.h"

#include "chf/CMemStream.h"
#include "core/IString.h"
#include "core/InterfaceNumbers.h"
#include "core/Ref.h"
#include "format/IBLOBProperties.h"
#include "format/ProjectFileReader.h"
#include "format/ProjectFileWriter.h"
#include "project/IDataComponent.h"
#include "project/IDataComponentFile.h"
#include "project/IDataComponentFolder.h"
#include "core/IEnum.h"
#include "project/IDataComponentLink.h"
#include "project/IMultiFactory.h"
#include "project/IProject.h"
#include "project/IProjectParams.h"
#include "project/ProjectExports.h"

#include "core/Win32.h"

#include <string>

namespace fuzz {

namespace {

using orbx::Ref;

Ref<orbx::IString> wide(const wchar_t* text) { return Ref<orbx::IString>::adopt(manager()->CreateStringW(text, -1)); }

bool projectFamily()
{
    static const bool ready = ORBX_Project_SetManager(manager());
    return ready;
}

Bytes dataProjectSeed()
{
    Ref<orbx::IMultiFactory> registry = Ref<orbx::IMultiFactory>::adopt(ORBX_Project_GetMultiFactory());
    Ref<orbx::IInterface> made = Ref<orbx::IInterface>::adopt(registry->Create(wide(L"project.datadisc").get()));
    Ref<orbx::IProject> project = orbx::queryAs<orbx::IProject>(made.get(), orbx::iid::Project);
    project->SetSubType(wide(L"seed").get());
    const unsigned char blob[] = {1, 2, 3, 4, 5};
    Ref<orbx::IBLOBProperties>::adopt(project->GetProperties())->SetValue(L"blob", blob, sizeof blob);
    Ref<orbx::IProjectParams>::adopt(project->GetParams())->SetDiscId(wide(L"ID").get());
    Ref<orbx::IEnum> components = Ref<orbx::IEnum>::adopt(project->EnumComponents(wide(L"Data").get()));
    Ref<orbx::IDataComponent> data = Ref<orbx::IDataComponent>::adopt(
        static_cast<orbx::IDataComponent*>(components->Next(orbx::iid::DataComponent)));
    data->AddFilesystem(wide(L"ISO9660").get());
    Ref<orbx::IDataComponentFolder> root = Ref<orbx::IDataComponentFolder>::adopt(data->GetRootFolder());
    root->SetSource(wide(L"C:\\src").get(), 0);
    Ref<orbx::IDataComponentFolder> sub = Ref<orbx::IDataComponentFolder>::adopt(
        root->CreateFolder(wide(L"sub").get(), wide(L"SUB").get(), wide(L"C:\\src\\sub").get()));
    Ref<orbx::IDataComponentFile>::adopt(
        root->CreateFile(wide(L"a").get(), wide(L"a").get(), wide(L"C:\\src\\a").get(), 10, nullptr));
    Ref<orbx::IDataComponentFile>::adopt(
        sub->CreateFile(wide(L"b").get(), wide(L"b").get(), wide(L"C:\\src\\sub\\b").get(), 20, nullptr));
    Ref<orbx::IDataComponentLink>::adopt(root->CreateLink(wide(L"l").get(), wide(L"l").get(), wide(L"D:\\x").get(), 3));

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + L"orbx_fuzz_seed_" + std::to_wstring(GetCurrentProcessId()) + L".vorprj";
    Bytes bytes;
    if (orbx::WriteProjectFile(wide(path.c_str()).get(), project.get(), nullptr)) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            bytes.resize(GetFileSize(h, nullptr));
            DWORD got = 0;
            ReadFile(h, bytes.data(), DWORD(bytes.size()), &got, nullptr);
            CloseHandle(h);
        }
        DeleteFileW(path.c_str());
    }
    return bytes;
}

std::vector<Bytes> projectSeeds()
{
    if (!projectFamily())
        return {};
    return {dataProjectSeed()};
}

Outcome feedProject(const Bytes& input)
{
    projectFamily();
    chf::CMemStream* raw = new chf::CMemStream;
    if (!input.empty())
        raw->write(input.data(), static_cast<std::int32_t>(input.size()));
    // The reader catches everything itself and answers null.
    orbx::IProject* project = orbx::ReadProjectStream(raw, nullptr, nullptr);
    raw->release();
    if (!project)
        return Outcome::Clean;
    project->Release();
    return Outcome::Success;
}

} // namespace

const Driver kProjectFileDriver{"project-file", projectSeeds, feedProject};

} // namespace fuzz
