#include "tavu/win32/CFileTypesManager.h"

#include "tavu/CGlobalObjFactory.h"
#include "tavu/CURI.h"
#include "tavu/IIconFactory.h"
#include "tavu/IPathes.h"
#include "tavu/IString.h"
#include "tavu/localize.h"
#include "tavu/stringConv.h"

#include <string>

namespace tavu {

void createFileTypesManager(P<IFileTypesManager>& out)
{
    out = P<IFileTypesManager>::adopt(new win32::CFileTypesManager);
}

P<IFileTypesManager>& getFileTypesManager()
{
    static const char key = 0;
    return CGlobalObjFactory::access<IFileTypesManager>(&key, createFileTypesManager);
}

} // namespace tavu

namespace tavu::win32 {

namespace {

constexpr DWORD AssociationUnits = 1024;
constexpr DWORD ClassNameUnits = 512;
constexpr DWORD ClassNameLimit = 256;
constexpr DWORD NormalFile = FILE_ATTRIBUTE_NORMAL;
constexpr DWORD Folder = FILE_ATTRIBUTE_DIRECTORY;
constexpr std::int32_t StockProgramIcon = 2;
constexpr std::int32_t StockDocumentIcon = 1;

struct Group {
    std::int32_t perceivedType;
    const char* key;
    const char* name;
};

constexpr Group Groups[] = {
    {2, "tavu.CFileTypesManager.ImageFiles", "Image Files"},
    {3, "tavu.CFileTypesManager.AudioFiles", "Audio Files"},
    {4, "tavu.CFileTypesManager.VideoFiles", "Video Files"},
    {1, "tavu.CFileTypesManager.TextFiles", "Text Files"},
    {5, "tavu.CFileTypesManager.CompressedFiles", "Compressed Files"},
    {7, "tavu.CFileTypesManager.SystemFiles", "System Files"},
};

std::wstring keyOf(const String& text)
{
    String w = toWChar(text);
    return std::wstring(wideText(w), static_cast<std::size_t>(w.length()));
}

String withoutQuotes(const String& text)
{
    std::wstring w = keyOf(text);
    std::wstring kept;
    for (wchar_t c : w)
        if (c != L'"' && c != L'\'') kept += c;
    return fromWChar(kept.c_str(), static_cast<std::int32_t>(kept.size()));
}

bool equalsIgnoringCase(const String& a, const wchar_t* b)
{
    String w = toWChar(a);
    return CompareStringOrdinal(wideText(w), w.length(), b, -1, TRUE) == CSTR_EQUAL;
}

String stockIconPath(std::int32_t index)
{
    return getIconFactory()->getStockIconURI(index)->getPath();
}

class WindowsQueries : public CFileTypesManager::Queries {
public:
    WindowsQueries()
    {
        if (HMODULE shlwapi = GetModuleHandleW(L"shlwapi.dll"))
            perceived_ = reinterpret_cast<PerceivedFunction>(
                reinterpret_cast<void*>(GetProcAddress(shlwapi, "AssocGetPerceivedType")));
    }
    bool association(const String& extension, ASSOCSTR kind, ASSOCF flags, String& text) override
    {
        wchar_t buffer[AssociationUnits] = {};
        DWORD size = AssociationUnits;
        String ext = toWChar(extension);
        if (FAILED(AssocQueryStringW(flags, kind, wideText(ext), nullptr, buffer, &size))) return false;
        text = String(static_cast<const wchar_t*>(buffer));
        return true;
    }
    bool fileInfo(const String& path, DWORD attributes, SHFILEINFOW& info) override
    {
        info = SHFILEINFOW{};
        String w = toWChar(path);
        return SHGetFileInfoW(wideText(w), attributes, &info, sizeof info,
                              SHGFI_SMALLICON | SHGFI_SYSICONINDEX | SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES) != 0;
    }
    bool classKey(DWORD index, String& name) override
    {
        wchar_t buffer[ClassNameUnits] = {};
        DWORD size = ClassNameLimit;
        if (RegEnumKeyExW(HKEY_CLASSES_ROOT, index, buffer, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return false;
        name = fromWChar(buffer, static_cast<std::int32_t>(size));
        return true;
    }
    bool hasPerceivedTypes() override { return perceived_ != nullptr; }
    bool perceivedType(const String& extension, std::int32_t& type) override
    {
        if (!perceived_) return false;
        String ext = toWChar(extension);
        PERCEIVED kind = PERCEIVED_TYPE_UNSPECIFIED;
        PERCEIVEDFLAG flag = 0;
        if (FAILED(perceived_(wideText(ext), &kind, &flag, nullptr))) return false;
        type = kind;
        return true;
    }

private:
    using PerceivedFunction = HRESULT(WINAPI*)(PCWSTR, PERCEIVED*, PERCEIVEDFLAG*, PWSTR*);
    PerceivedFunction perceived_ = nullptr;
};

} // namespace

CFileTypesManager::CFileTypesManager() : queries_(new WindowsQueries) {}

CFileTypesManager::CFileTypesManager(std::unique_ptr<Queries> queries) : queries_(std::move(queries)) {}

P<IFileType> CFileTypesManager::cached(const String& key) const
{
    auto found = cache_.find(keyOf(key));
    return found == cache_.end() ? P<IFileType>() : found->second;
}

P<IFileType> CFileTypesManager::getFileTypeByExtension(const String& extension)
{
    if (P<IFileType> known = cached(extension)) return known;
    String description;
    if (!queries_->association(extension, ASSOCSTR_FRIENDLYDOCNAME, ASSOCF_INIT_DEFAULTTOSTAR, description))
        return P<IFileType>();
    String executable;
    P<IURI> program;
    if (queries_->association(extension, ASSOCSTR_EXECUTABLE, ASSOCF_NONE, executable))
        program = getPathes()->toURI(executable);
    String application("");
    queries_->association(extension, ASSOCSTR_FRIENDLYAPPNAME, ASSOCF_NONE, application);

    auto complete = [&](CFileType& type) {
        type.addExtension(extension);
        type.setDefaultProgramName(application);
        if (program) type.setDefaultProgramURI(*program);
    };
    String icon;
    if (equalsIgnoringCase(extension, L".exe")) {
        icon = stockIconPath(StockProgramIcon);
    } else if (queries_->association(extension, ASSOCSTR_DEFAULTICON,
                                     ASSOCF_INIT_IGNOREUNKNOWN | ASSOCF_INIT_DEFAULTTOSTAR, icon)) {
        icon = withoutQuotes(icon);
    } else {
        String pattern = toWChar(extension);
        if (pattern.isEmpty() || wideText(pattern)[0] != L'*') pattern = String("*") + pattern;
        SHFILEINFOW info{};
        if (queries_->fileInfo(pattern, NormalFile, info) && info.iIcon > 0) {
            P<CFileType> type = P<CFileType>::adopt(new CFileType(info));
            complete(*type);
            cache_[keyOf(extension)] = type;
            return type;
        }
        icon = stockIconPath(StockDocumentIcon);
    }
    if (description.isEmpty() || icon.isNull() || icon.isEmpty()) return P<IFileType>();
    P<CFileType> type = P<CFileType>::adopt(new CFileType);
    type->setDescription(description);
    complete(*type);
    CURI iconURI(String("winresicon"), getPathes()->toURI(icon)->getPath(), String(), String(), String(), String(),
                 String());
    type->setIconURI(iconURI);
    cache_[keyOf(extension)] = type;
    return type;
}

P<IFileType> CFileTypesManager::getFileType(const IURI& uri)
{
    String extension = uri.hasExtension() ? uri.getExtension() : String("");
    const bool folder = uri.isFolder();
    if (!folder && !(extension == ".exe") && !(extension == ".lnk")) return getFileTypeByExtension(extension);
    String key = getPathes()->toWindowsPath(uri, false);
    if (!key.isEmpty())
        if (P<IFileType> known = cached(key)) return known;
    SHFILEINFOW info{};
    if (!queries_->fileInfo(key, folder ? Folder : NormalFile, info)) return P<IFileType>();
    P<CFileType> type = P<CFileType>::adopt(new CFileType(info));
    type->addExtension(extension);
    if (!key.isEmpty()) cache_[keyOf(key)] = type;
    return type;
}

bool CFileTypesManager::enumerateFileTypes(IFileTypeEnumCallback* callback, std::uint32_t context)
{
    if (loaded_) {
        for (const P<CFileType>& type : types_)
            if (callback && !callback->onFileType(type.get(), context)) return false;
        return true;
    }
    types_.clear();
    byPerceivedType_.clear();
    const bool perceived = queries_->hasPerceivedTypes();
    String name;
    for (DWORD index = 0; queries_->classKey(index, name); ++index) {
        String w = toWChar(name);
        if (w.length() <= 1) continue;
        if (wideText(w)[0] != L'.') break;
        SHFILEINFOW info{};
        queries_->fileInfo(name, NormalFile, info);
        P<CFileType> type = P<CFileType>::adopt(new CFileType(info));
        type->addExtension(name);
        std::int32_t kind = 0;
        if (perceived && queries_->perceivedType(name, kind)) {
            type->setPerceivedType(kind);
            byPerceivedType_[kind].push_back(types_.size());
        }
        types_.push_back(type);
        if (callback && !callback->onFileType(type.get(), context)) return false;
    }
    addGroups(callback, context);
    loaded_ = true;
    return true;
}

void CFileTypesManager::addGroups(IFileTypeEnumCallback* callback, std::uint32_t context)
{
    for (const Group& group : Groups) {
        P<CFileType> type = P<CFileType>::adopt(new CFileType);
        type->setDescription(localize(String(group.key), String(group.name)));
        type->setPerceivedType(group.perceivedType);
        type->setGroup(true);
        bool any = false;
        for (std::size_t position : byPerceivedType_[group.perceivedType]) {
            CFileType& member = *types_[position];
            if (type->getSystemIconIndex() <= 0) type->setSystemIconIndex(member.getSystemIconIndex());
            P<IEnum> extensions = member.getExtensions();
            while (extensions->hasMoreElements()) {
                P<IBase> extension = extensions->nextElement();
                type->addExtension(String(dynamic_cast<IString*>(extension.get())));
                any = true;
            }
        }
        if (!any) continue;
        types_.push_back(type);
        if (callback) callback->onFileType(type.get(), context);
    }
}

} // namespace tavu::win32
