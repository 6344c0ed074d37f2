#include "drvdb/DriverDatabase.h"

#include "core/Win32.h"
#include "drvdb/CError.h"
#include "drvdb/CREGQuery.h"
#include "drvdb/CStringEnum.h"
#include "drvdb/CXMLQuery.h"
#include "drvdb/DatabaseText.h"
#include "drvdb/IPropertyEnum.h"
#include "tavu/utfConversion.h"

#include "tinyxml.h"

#include <memory>
#include <set>
#include <vector>

namespace drvdb {

namespace {

constexpr char kDatabaseRelativePath[] = "vortanix\\drivers\\driverdatabase.xml";

// Folder numbers of the shell (CSIDL values).
constexpr int kCommonAppData = 0x23;
constexpr int kAppData = 0x1a;
constexpr int kLocalAppData = 0x1c;

using GetFolderPathW = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, wchar_t*);
using GetSpecialFolderPathA = BOOL(WINAPI*)(HWND, char*, int, BOOL);

struct SystemVersion {
    bool nt = false;
    DWORD major = 0;
};

SystemVersion systemVersion()
{
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    SystemVersion v;
    if (GetVersionExW(&info)) {
        v.nt = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
        v.major = info.dwMajorVersion;
    }
    return v;
}

// The shell's folder lookup, from shell32.dll, else SHFolder.dll; the module stays loaded.
GetFolderPathW folderPathFunction()
{
    for (const wchar_t* module : {L"shell32.dll", L"SHFolder.dll"}) {
        if (HMODULE h = LoadLibraryW(module))
            if (auto f = reinterpret_cast<GetFolderPathW>(reinterpret_cast<void*>(GetProcAddress(h, "SHGetFolderPathW"))))
                return f;
    }
    return nullptr;
}

// The folder as UTF-8, empty when the system names none.
std::string shellFolder(int folder, bool wideLookup)
{
    if (wideLookup) {
        GetFolderPathW f = folderPathFunction();
        wchar_t path[MAX_PATH] = {};
        if (!f || FAILED(f(nullptr, folder, nullptr, 0, path)))
            return {};
        return tavu::wstringToUtf8(path);
    }
    HMODULE h = LoadLibraryW(L"shell32.dll");
    auto f = h ? reinterpret_cast<GetSpecialFolderPathA>(reinterpret_cast<void*>(GetProcAddress(h, "SHGetSpecialFolderPathA")))
               : nullptr;
    char path[MAX_PATH] = {};
    if (!f || !f(nullptr, path, folder, FALSE))
        return {};
    // The system's narrow text is in the ANSI code page.
    wchar_t wide[MAX_PATH] = {};
    if (!MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH))
        return {};
    return tavu::wstringToUtf8(wide);
}

std::string windowsFolder()
{
    wchar_t path[MAX_PATH] = {};
    const UINT n = GetWindowsDirectoryW(path, MAX_PATH);
    return n && n < MAX_PATH ? tavu::wstringToUtf8(path) : std::string();
}

} // namespace

IQuery* CreateDriverDatabaseQuery(const std::string& url)
{
    if (url.rfind("reg:///", 0) == 0)
        return new CREGQuery(url);
    return new CXMLQuery(url);
}

IStringEnum* FindDriverDatabaseFiles()
{
    const SystemVersion v = systemVersion();
    const bool wideLookup = v.nt && v.major >= 4;
    std::vector<std::string> folders;
    if (v.nt && v.major >= 5) {
        folders = {shellFolder(kCommonAppData, wideLookup), shellFolder(kLocalAppData, wideLookup)};
    } else {
        folders = {shellFolder(kCommonAppData, wideLookup), shellFolder(kAppData, wideLookup), windowsFolder()};
    }
    std::vector<std::string> urls;
    for (const std::string& folder : folders)
        if (!folder.empty())
            urls.push_back(pathToFileUrl(folder + "\\" + kDatabaseRelativePath));
    return new CStringEnum(std::move(urls));
}

CMapping* ResolveMappingIncludes(IQuery& query, IMapping& mapping, TiXmlElement* report)
{
    TiXmlElement* node = report ? report->InsertEndChild(TiXmlElement("imapping-resolveIncludes"))->ToElement() : nullptr;
    struct Released {
        void operator()(IMapping* m) const { m->release(); }
    };
    std::vector<std::unique_ptr<IMapping, Released>> included;
    std::vector<IMapping*> list{&mapping};
    // A mapping is known by its kind and id; one already in the list is not taken again, so
    // that an include chain which comes back ends.
    std::set<std::pair<MappingKind, std::string>> taken{{mapping.getKind(), mapping.getId()}};
    for (std::size_t i = 0; i < list.size(); ++i) {
        IMapping* current = list[i];
        const std::int32_t count = current->getIncludeCount();
        for (std::int32_t k = 0; k < count; ++k) {
            const std::string id = current->getInclude(k);
            if (id.empty())
                continue;
            IMapping* found = nullptr;
            for (MappingKind kind : {MappingKind::DeviceClass, MappingKind::Device}) {
                try {
                    found = query.queryMapping(id.c_str(), kind, node);
                } catch (const CError&) {
                }
                if (found)
                    break;
            }
            if (!found)
                continue;
            included.emplace_back(found);
            if (taken.insert({found->getKind(), found->getId()}).second)
                list.insert(list.begin() + std::ptrdiff_t(i + 1), found);
        }
    }
    auto result = std::make_unique<CMapping>(mapping.getId(), mapping.getKind());
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (auto* concrete = dynamic_cast<CMapping*>(*it)) {
            result->properties().merge(concrete->properties());
            continue;
        }
        std::unique_ptr<IPropertyEnum, void (*)(IPropertyEnum*)> e((*it)->enumProperties(),
                                                                    [](IPropertyEnum* p) { p->destroy(); });
        while (e && e->next())
            result->properties().set(e->getDiscType(), e->getId(), e->getValue());
    }
    return result.release();
}

} // namespace drvdb
