#include "ShellTestSupport.h"

#include "tavu/CURI.h"
#include "tavu/IFileTypesManager.h"
#include "tavu/IString.h"
#include "tavu/ISystem.h"
#include "tavu/IWin32FileType.h"
#include "tavu/cast.h"
#include "tavu/win32/CFileType.h"
#include "tavu/win32/CFileTypesManager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace tavu;
using namespace tavu::win32;
using namespace shelltest;

namespace {

std::wstring wide(const String& s)
{
    String w = toWChar(s);
    return std::wstring(wideText(w), static_cast<std::size_t>(w.length()));
}

std::string extensionsOf(IFileType& type)
{
    std::string all;
    P<IEnum> e = type.getExtensions();
    while (e->hasMoreElements()) {
        P<IBase> item = e->nextElement();
        all += (all.empty() ? "" : " ") + utf8(String(dynamic_cast<IString*>(item.get())));
    }
    return all;
}

// A registry of extension keys with perceived types and shell icons, and a count of queries.
class FakeQueries : public CFileTypesManager::Queries {
public:
    struct Entry {
        std::wstring name;
        std::int32_t perceived;  // -100: none
        int icon;
    };
    std::vector<Entry> keys;
    std::map<std::wstring, std::wstring> docNames;
    std::map<std::wstring, std::wstring> icons;
    int associationQueries = 0;
    int keyReads = 0;

    bool association(const String& extension, ASSOCSTR kind, ASSOCF, String& text) override
    {
        ++associationQueries;
        auto& table = kind == ASSOCSTR_FRIENDLYDOCNAME ? docNames : icons;
        if (kind != ASSOCSTR_FRIENDLYDOCNAME && kind != ASSOCSTR_DEFAULTICON) return false;
        auto found = table.find(wide(extension));
        if (found == table.end()) return false;
        text = String(found->second.c_str());
        return true;
    }
    bool fileInfo(const String& path, DWORD, SHFILEINFOW& info) override
    {
        info = SHFILEINFOW{};
        for (const Entry& e : keys)
            if (e.name == wide(path)) {
                info.iIcon = e.icon;
                wcscpy(info.szTypeName, (e.name + L" file").c_str());
                return true;
            }
        return false;
    }
    bool classKey(DWORD index, String& name) override
    {
        ++keyReads;
        if (index >= keys.size()) return false;
        name = String(keys[index].name.c_str());
        return true;
    }
    bool hasPerceivedTypes() override { return true; }
    bool perceivedType(const String& extension, std::int32_t& type) override
    {
        for (const Entry& e : keys)
            if (e.name == wide(extension) && e.perceived != -100) {
                type = e.perceived;
                return true;
            }
        return false;
    }
};

class Collect : public IFileTypeEnumCallback {
public:
    explicit Collect(int stopAt = -1) : stopAt_(stopAt) {}
    bool onFileType(IFileType* type, std::uint32_t context) override
    {
        EXPECT_EQ(context, 77u);
        names.push_back(utf8(type->getDescription()));
        return static_cast<int>(names.size()) != stopAt_;
    }
    std::vector<std::string> names;

private:
    int stopAt_;
};

} // namespace

TEST(FileTypeTest, IconsAndCopiesOfTheGivenURIs)
{
    CFileType type;
    EXPECT_EQ(utf8(type.getDescription()), "");
    EXPECT_EQ(extensionsOf(type), "");
    EXPECT_FALSE(type.getDefaultProgramURI());
    EXPECT_FALSE(type.getIcon());
    type.setSystemIconIndex(0);
    EXPECT_EQ(utf8(type.getIcon()->toString()), "winsysicon:0");
    type.setSystemIconIndex(-1);
    CURI icon(String("winresicon:shell32.dll,-3"));
    type.setIconURI(icon);
    icon.assign(CURI(String("winresicon:other.dll,-1")));
    EXPECT_EQ(utf8(type.getIcon()->toString()), "winresicon:shell32.dll,-3");
    type.addExtension(String(".a"));
    type.addExtension(String(".b"));
    EXPECT_EQ(extensionsOf(type), ".a .b");
}

TEST(FileTypesManagerTest, ExtensionsAreCachedExactlyAndUnknownOnesAskedAgain)
{
    auto queries = std::make_unique<FakeQueries>();
    FakeQueries& q = *queries;
    q.docNames = {{L".txt", L"Text Document"}, {L".TXT", L"Text Document"}};
    q.icons = {{L".txt", L"\"C:\\Windows\\notepad.exe\",0"}};
    q.keys = {{L"*.TXT", -100, 4}};
    CFileTypesManager manager(std::move(queries));

    P<IFileType> first = manager.getFileTypeByExtension(String(".txt"));
    ASSERT_TRUE(first);
    EXPECT_EQ(manager.getFileTypeByExtension(String(".txt")).get(), first.get());
    EXPECT_EQ(utf8(first->getDescription()), "Text Document");
    EXPECT_EQ(utf8(first->getIcon()->toString()), "winresicon:/C:/Windows/notepad.exe,0");
    EXPECT_EQ(extensionsOf(*first), ".txt");

    // No default icon: the shell's icon index of "*.TXT".
    P<IFileType> upper = manager.getFileTypeByExtension(String(".TXT"));
    ASSERT_TRUE(upper);
    EXPECT_NE(upper.get(), first.get());
    EXPECT_EQ(utf8(upper->getIcon()->toString()), "winsysicon:4");

    int before = q.associationQueries;
    EXPECT_FALSE(manager.getFileTypeByExtension(String(".nothing")));
    EXPECT_FALSE(manager.getFileTypeByExtension(String(".nothing")));
    EXPECT_EQ(q.associationQueries, before + 2);
}

TEST(FileTypesManagerTest, ProgramsGetTheStockProgramIcon)
{
    auto queries = std::make_unique<FakeQueries>();
    queries->docNames = {{L".eXe", L"Application"}};
    CFileTypesManager manager(std::move(queries));
    P<IFileType> program = manager.getFileTypeByExtension(String(".eXe"));
    ASSERT_TRUE(program);
    std::string icon = utf8(program->getIcon()->toString());
    EXPECT_TRUE(icon == "winresicon:imageres.dll,-15" || icon == "winresicon:shell32.dll,-3") << icon;
}

TEST(FileTypesManagerTest, EnumerationListsTheRegistryThenTheGroups)
{
    auto queries = std::make_unique<FakeQueries>();
    FakeQueries& q = *queries;
    q.keys = {{L"*", -100, 1},    {L".txt", 1, 3},  {L".mp3", 3, 5},  {L".png", 2, 0},
              {L".jpg", 2, 7},    {L".doc", 6, 2},  {L".zip", 5, 9},  {L"AFile", -100, 0},
              {L".late", 2, 1}};
    CFileTypesManager manager(std::move(queries));
    Collect stopped(3);
    EXPECT_FALSE(manager.enumerateFileTypes(&stopped, 77));
    EXPECT_EQ(stopped.names.size(), 3u);

    int reads = q.keyReads;
    Collect all;
    EXPECT_TRUE(manager.enumerateFileTypes(&all, 77));
    EXPECT_GT(q.keyReads, reads) << "a stopped enumeration must read the registry again";
    EXPECT_EQ(all.names, std::vector<std::string>({".txt file", ".mp3 file", ".png file", ".jpg file", ".doc file",
                                                   ".zip file", "Image Files", "Audio Files", "Text Files",
                                                   "Compressed Files"}));

    reads = q.keyReads;
    Collect again;
    EXPECT_TRUE(manager.enumerateFileTypes(&again, 77));
    EXPECT_EQ(q.keyReads, reads);
    EXPECT_EQ(again.names, all.names);
}

TEST(FileTypesManagerTest, GroupsGatherTheirMembersExtensionsAndAnIcon)
{
    auto queries = std::make_unique<FakeQueries>();
    queries->keys = {{L".png", 2, 0}, {L".jpg", 2, 7}, {L".gif", 2, 8}};
    CFileTypesManager manager(std::move(queries));
    struct Last : IFileTypeEnumCallback {
        bool onFileType(IFileType* type, std::uint32_t) override
        {
            last = P<IFileType>(type);
            return true;
        }
        P<IFileType> last;
    } last;
    ASSERT_TRUE(manager.enumerateFileTypes(&last, 0));
    auto* group = dynamicCast<IWin32FileType>(last.last.get());
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->isGroup());
    EXPECT_EQ(group->getPerceivedType(), 2);
    EXPECT_EQ(extensionsOf(*group), ".png .jpg .gif");
    EXPECT_EQ(utf8(group->getIcon()->toString()), "winsysicon:7");
}

TEST(FileTypesManagerTest, TheSystemsManagerNamesTypesOfFileObjects)
{
    P<IFileTypesManager> manager = getFileTypesManager();
    EXPECT_EQ(getFileTypesManager().get(), manager.get());
    P<IFileType> a = manager->getFileTypeByExtension(String(".txt"));
    P<IFileType> b = manager->getFileTypeByExtension(String(".txt"));
    EXPECT_EQ(a.get(), b.get());
    if (a) {
        P<IFileType> upper = manager->getFileTypeByExtension(String(".TXT"));
        EXPECT_NE(upper.get(), a.get());
        EXPECT_EQ(manager->getFileTypeByExtension(String(".TXT")).get(), upper.get());
    }
    P<IURI> folder = getSystem()->getTempFolder();
    P<IFileType> folderType = manager->getFileType(*folder);
    if (folderType) {
        EXPECT_EQ(manager->getFileType(*folder).get(), folderType.get());
    }
}

TEST(FileTypesManagerTest, FoldersProgramsAndShortcutsAreTypedByTheirPath)
{
    auto queries = std::make_unique<FakeQueries>();
    FakeQueries& q = *queries;
    q.keys = {{L"C:\\tools\\", -100, 3}, {L"C:\\tools\\run.exe", -100, 4}, {L"C:\\tools\\go.lnk", -100, 5}};
    q.docNames = {{L".Exe", L"By extension"}};
    q.icons = {{L".Exe", L"x.dll,1"}};
    CFileTypesManager manager(std::move(queries));
    P<IFileType> folder = manager.getFileType(CURI(String("file:///C:/tools/")));
    ASSERT_TRUE(folder);
    EXPECT_EQ(utf8(folder->getDescription()), "C:\\tools\\ file");
    EXPECT_EQ(manager.getFileType(CURI(String("file:///C:/tools/"))).get(), folder.get());
    P<IFileType> program = manager.getFileType(CURI(String("file:///C:/tools/run.exe")));
    ASSERT_TRUE(program);
    EXPECT_EQ(utf8(program->getIcon()->toString()), "winsysicon:4");
    EXPECT_EQ(extensionsOf(*program), ".exe");
    EXPECT_EQ(utf8(manager.getFileType(CURI(String("file:///C:/tools/go.lnk")))->getIcon()->toString()), "winsysicon:5");
    P<IFileType> byExtension = manager.getFileType(CURI(String("file:///C:/tools/other.Exe")));
    ASSERT_TRUE(byExtension);
    EXPECT_EQ(utf8(byExtension->getDescription()), "By extension");
    EXPECT_FALSE(manager.getFileType(CURI(String("file:///C:/elsewhere/"))));
}
