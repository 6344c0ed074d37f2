#include "ShellTestSupport.h"

#include "tavu/CError.h"
#include "tavu/CReadOnlyError.h"
#include "tavu/CURI.h"
#include "tavu/CURITypeNotSupportedError.h"
#include "tavu/IConstEnum.h"
#include "tavu/IFileObjectCursor.h"
#include "tavu/IIcon.h"
#include "tavu/ISystem.h"
#include "tavu/cast.h"
#include "tavu/win32/CDesktopFileObject.h"
#include "tavu/win32/IWin32System.h"
#include "tavu/win32/CFileSystem.h"
#include "tavu/win32/CShellFileObject.h"
#include "tavu/win32/CShellFolder.h"
#include "tavu/win32/CShellFolderCursor.h"
#include "tavu/win32/shellIdURI.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace tavu;
using namespace tavu::win32;
using namespace shelltest;

namespace {

std::string messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CException& e) {
        return utf8(e.getMessage());
    }
    return "<no exception>";
}

P<IURI> uri(const std::string& text)
{
    return P<IURI>::adopt(new CURI(String(text.c_str())));
}

// Runs Wine's own attrib on a file, as a person would.
void attrib(const char* change, const std::wstring& path)
{
    std::wstring command = L"attrib.exe " + std::wstring(change, change + strlen(change)) + L" \"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &startup, &process));
    WaitForSingleObject(process.hProcess, 30000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

class ShellObjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + L"tavu-shellobj-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder_.c_str(), nullptr);
        CreateDirectoryW((folder_ + L"\\sub").c_str(), nullptr);
        for (const wchar_t* name : {L"\\visible.txt", L"\\hidden.txt"}) {
            HANDLE h = CreateFileW((folder_ + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            DWORD written = 0;
            WriteFile(h, "abc", 3, &written, nullptr);
            CloseHandle(h);
        }
    }
    void TearDown() override
    {
        SetFileAttributesW((folder_ + L"\\hidden.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW((folder_ + L"\\hidden.txt").c_str());
        DeleteFileW((folder_ + L"\\visible.txt").c_str());
        RemoveDirectoryW((folder_ + L"\\sub").c_str());
        RemoveDirectoryW(folder_.c_str());
        CoUninitialize();
    }
    P<IURI> folderURI() { return getSystem()->toURI(String((folder_ + L"\\").c_str())); }

    std::wstring folder_;
};

} // namespace

TEST_F(ShellObjectsTest, TheDesktopObjectIsAReadOnlyRootFolder)
{
    CDesktopFileObject desktop;
    EXPECT_EQ(desktop.getType(), 1u);
    EXPECT_TRUE(desktop.isFolder());
    EXPECT_FALSE(desktop.isFile());
    EXPECT_EQ(static_cast<std::uint32_t>(desktop.getFlags()), 0u);
    EXPECT_EQ(desktop.getSize(), -1);
    EXPECT_EQ(desktop.getLastAccessTime(), -1);
    EXPECT_EQ(desktop.getLastWriteTime(), -1);
    EXPECT_EQ(desktop.getCreationTime(), -1);
    EXPECT_EQ(utf8(desktop.getTypeName()), "");
    EXPECT_EQ(utf8(desktop.getURI()->toString()), "shellid:/");
    EXPECT_EQ(messageOf([&] { desktop.setFlags(FileObjectFlags::hidden); }),
              "The object desktop is read-only and cannot be changed.");
    EXPECT_THROW(desktop.setCreationTime(0), CReadOnlyError);

    CFileSystem fs;
    P<IFileObject> root = fs.getFileObject(*uri("shellid:/"));
    EXPECT_EQ(utf8(root->getURI()->toString()), "shellid:/");
    EXPECT_EQ(root->getType(), 1u);
}

TEST_F(ShellObjectsTest, ACursorOverAFileURIListsHiddenItemsWithTheirFileURIs)
{
    attrib("+h", folder_ + L"\\hidden.txt");
    attrib("+r", folder_ + L"\\hidden.txt");
    ASSERT_TRUE(GetFileAttributesW((folder_ + L"\\hidden.txt").c_str()) & FILE_ATTRIBUTE_HIDDEN);
    P<IURI> folder = folderURI();
    CShellFolderCursor cursor(*folder);
    EXPECT_EQ(cursor.getType(), static_cast<std::uint32_t>(-1));
    EXPECT_FALSE(cursor.getURI());
    std::set<std::string> names;
    while (cursor.next()) {
        std::string name = utf8(cursor.getURI()->getFileName());
        std::string text = utf8(cursor.getURI()->toString());
        EXPECT_EQ(text.rfind("file:", 0), 0u) << text;
        if (cursor.isFolder()) {
            names.insert(utf8(cursor.getURI()->getName()) + "/");
            EXPECT_EQ(text.back(), '/');
            P<IFileObjectCursor> inner = cursor.getFolderCursor();
            EXPECT_FALSE(inner->next()) << "the subfolder is empty";
            continue;
        }
        names.insert(name);
        if (name == "hidden.txt") {
            EXPECT_EQ(static_cast<std::uint32_t>(cursor.getFlags()), 3u);
        }
        if (name == "visible.txt") {
            EXPECT_FALSE(hasFlag(cursor.getFlags(), FileObjectFlags::hidden));
            EXPECT_EQ(cursor.getSize(), 3);
            EXPECT_GT(cursor.getLastWriteTime(), 0);
        }
    }
    EXPECT_EQ(names, std::set<std::string>({"hidden.txt", "visible.txt", "sub/"}));
    EXPECT_FALSE(cursor.next());
}

TEST_F(ShellObjectsTest, FileObjectsOfShellIdURIsReportTheirFileURIs)
{
    P<CItemIDList> list = CFileSystem::idListFromPath(String((folder_ + L"\\sub").c_str()));
    P<IURI> shell = itemIDListToURI(*list, true);
    CFileSystem fs;
    P<IFileObject> sub = fs.getFileObject(*shell);
    EXPECT_EQ(sub->getType(), 1u);
    EXPECT_TRUE(sub->isBrowsable());
    EXPECT_EQ(utf8(sub->getURI()->toString()), utf8(folderURI()->toString()) + "sub/");
    EXPECT_EQ(utf8(CFileSystem::toFileURI(*shell)->toString()), utf8(sub->getURI()->toString()));

    P<IURI> first = sub->getIcon(false);
    EXPECT_EQ(sub->getIcon(false).get(), first.get()) << "icons are asked once";

    P<IConstEnum> ancestors = fs.getPathURIs(*getSystem()->toURI(String((folder_ + L"\\sub").c_str())));
    std::vector<std::string> texts;
    while (ancestors->hasMoreElements()) {
        PC<IBase> element = ancestors->nextConstElement();
        texts.push_back(utf8(dynamic_cast<const IURI*>(element.get())->toString()));
    }
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts.front(), "shellid:/");
    EXPECT_EQ(texts.back(), utf8(sub->getURI()->toString()));

    P<IConstEnum> roots = fs.getRootURIs();
    ASSERT_TRUE(roots->hasMoreElements());
    PC<IBase> root = roots->nextConstElement();
    EXPECT_EQ(utf8(dynamic_cast<const IURI*>(root.get())->toString()), "shellid:/");
    EXPECT_FALSE(roots->hasMoreElements());
}

TEST_F(ShellObjectsTest, VirtualItemsAreReadOnlyAndNamedByTheirShellIdURI)
{
    P<IURI> computer = CFileSystem::getSpecialFolderURI(CSIDL_DRIVES);
    if (!computer) GTEST_SKIP() << "the shell has no computer folder";
    CFileSystem fs;
    P<IFileObject> item = fs.getFileObject(*computer);
    EXPECT_EQ(utf8(item->getURI()->toString()), utf8(computer->toString()));
    EXPECT_EQ(item->getSize(), -1);
    EXPECT_EQ(item->getCreationTime(), -1);
    EXPECT_EQ(messageOf([&] { item->setFlags(FileObjectFlags::none); }),
              "The object " + utf8(computer->toString()) + " is read-only and cannot be changed.");
    EXPECT_THROW(item->setCreationTime(1), CReadOnlyError);
    EXPECT_EQ(messageOf([&] { CFileSystem::toFileURI(*computer); }), "The ITEMIDLIST does not refer to a path.");
}

TEST_F(ShellObjectsTest, TheDesktopCursorPutsTheComputerAndTheNetworkFirst)
{
    std::vector<std::string> special;
    for (int csidl : {CSIDL_DRIVES, CSIDL_NETWORK})
        if (P<IURI> u = CFileSystem::getSpecialFolderURI(csidl)) special.push_back(utf8(u->toString()));
    CShellFolderCursor cursor(*uri("shellid:/"));
    std::vector<std::string> listed;
    while (cursor.next()) listed.push_back(utf8(cursor.getURI()->toString()));
    std::size_t position = 0;
    for (const std::string& s : special) {
        auto found = std::find(listed.begin(), listed.end(), s);
        if (found == listed.end()) continue;
        EXPECT_EQ(static_cast<std::size_t>(found - listed.begin()), position) << s;
        ++position;
    }
}

TEST_F(ShellObjectsTest, CursorsRefuseOtherSchemesAndFoldersTheShellCannotParse)
{
    EXPECT_THROW(CShellFolderCursor(*uri("registry:/HKEY_CURRENT_USER/Software/")), CURITypeNotSupportedError);
    std::string message = messageOf([&] { CFileSystem::idListFromPath(String(L"Q:\\no\\such\\place")); });
    EXPECT_EQ(message.rfind("Error obtaining ITEMIDLIST from path or name:Q:\\no\\such\\place result:", 0), 0u)
        << message;
    // A long-path name is parsed again without its prefix, and named as given when that fails too.
    P<CItemIDList> longForm = CFileSystem::idListFromPath(String((L"\\\\?\\" + folder_).c_str()));
    EXPECT_EQ(utf8(dynamicCast<IWin32System>(getSystem().get())->getURIFromIDList(longForm->raw(), false)->toString()), utf8(folderURI()->toString()));
    message = messageOf([&] { CFileSystem::idListFromPath(String(L"\\\\?\\Q:\\no")); });
    EXPECT_EQ(message.rfind("Error obtaining ITEMIDLIST from path or name:\\\\?\\Q:\\no result:", 0), 0u) << message;
}

TEST_F(ShellObjectsTest, FileObjectsOfTheFileSystemNameTheirTypeAndIcon)
{
    CFileSystem fs;
    P<IFileObject> file = fs.getFileObject(*getSystem()->toURI(String((folder_ + L"\\visible.txt").c_str())));
    P<IURI> icon = file->getIcon(false);
    EXPECT_EQ(file->getIcon(false).get(), icon.get());
    (void)file->getTypeName();
    P<IIcon> own = fs.getIcon();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->getSize().width, 16);
}

TEST_F(ShellObjectsTest, AShellFileObjectWritesItsFlagsAndCreationTimeThroughToTheFile)
{
    const std::wstring path = folder_ + L"\\visible.txt";
    P<IURI> shell = itemIDListToURI(*CFileSystem::idListFromPath(String(path.c_str())), false);
    CFileSystem fs;
    P<IFileObject> file = fs.getFileObject(*shell);
    ASSERT_TRUE(dynamicCast<CShellFileObject>(file.get()));

    // Bits beyond hidden and read-only are not flags: they reach neither the file nor the
    // object's own answer.
    file->setFlags(FileObjectFlags::readOnly | static_cast<FileObjectFlags>(0x100));
    EXPECT_EQ(static_cast<std::uint32_t>(file->getFlags()), 2u);
    DWORD attributes = GetFileAttributesW(path.c_str());
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(attributes & FILE_ATTRIBUTE_HIDDEN);
    file->setFlags(FileObjectFlags::none);
    EXPECT_EQ(static_cast<std::uint32_t>(file->getFlags()), 0u);
    EXPECT_FALSE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY);

    // Once the times were read, a new creation time is the object's answer at once.
    ASSERT_EQ(file->getSize(), 3);
    const std::int64_t y2000 = 3155673600000000LL;
    file->setCreationTime(y2000);
    EXPECT_EQ(file->getCreationTime(), y2000);
}

TEST_F(ShellObjectsTest, ACursorThatStandsOnNoItemOpensNoFolderCursor)
{
    // Before its first item and past the end of an empty folder there is no item to descend
    // into: an error, not a cursor over nothing.
    CShellFolderCursor cursor(*getSystem()->toURI(String((folder_ + L"\\sub\\").c_str())));
    EXPECT_THROW(cursor.getFolderCursor(), CError);
    EXPECT_FALSE(cursor.next());
    EXPECT_THROW(cursor.getFolderCursor(), CError);
}
