/*
 * Builds what the project tests share: strings, temporary files, data components with their nodes,
 * and listeners that write down the calls they get. Objects come from the manager of the library
 * environment, which is registered while static objects are initialised. The helpers differ in
 * what they do with a reference: take() and nameOf() release the one they are given, while text()
 * and DataListener::name() just read a borrowed pointer. The listeners turn each call into a line
 * of text through note(), so a test can compare the order and content of the calls with one list.
 * Calls that announce a change read the old value from the object and the new one from the
 * argument; calls after a change do the reverse.
 */
#include "DataTestSupport.h"

#include "tests/support/LibraryEnvironment.h"

#include "orbx/OrbxExports.h"
#include "core/ProjectManager.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>

namespace projecttest {

namespace {

// Initialised before main, so the environment is registered before the tests are run. The variable
// exists for the sake of the call.
const bool gLibrary = orbxtest::registerLibraryEnvironment(orbxtest::AsProjectManager::Yes);

// Changes a to z and leaves other bytes as they are, whatever the locale: "file.txt" becomes
// "FILE.TXT".
std::string upper(const char* name)
{
    std::string s(name);
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

} // namespace

orbx::IManager* manager() { return orbxtest::libraryManager(); }

// Passes -1 in place of a length, so the text has to end with a zero. Callers often use
// str(...).get() directly as an argument: the temporary holds the string until that statement
// ends, and a pointer kept for longer needs a Ref.
orbx::Ref<orbx::IString> str(const char* text)
{
    return adopt(orbxtest::libraryManager()->CreateString(text, -1));
}

// Gives the length explicitly, counted in wchar_t units.
orbx::Ref<orbx::IString> wstr(const std::wstring& text)
{
    return adopt(orbxtest::libraryManager()->CreateStringW(text.c_str(), std::int32_t(text.size())));
}

// For strings that a getter has just returned. The text is copied into the result before r
// releases its reference, so the result does not depend on the string object.
std::string take(orbx::IString* s)
{
    orbx::Ref<orbx::IString> r = adopt(s);
    return r ? r->GetA() : "<null>";
}

// For strings passed as arguments, which still belong to the caller. Using take() on them would
// release a reference that was not handed over.
std::string text(orbx::IString* s)
{
    return s ? s->GetA() : "<null>";
}

TempDir::TempDir()
{
    static int counter = 0;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps test programs that run at the same time apart, and the counter does so
    // for several directories within one process.
    path_ = std::wstring(temp) + L"orbx-project-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter);
    CreateDirectoryW(path_.c_str(), nullptr);
}

// Clears one level of files, which is what fileUrl creates. The "." and ".." entries of the search
// are passed to DeleteFileW too, which fails on directories and does no harm. The files have to go
// first because RemoveDirectoryW takes just an empty directory.
TempDir::~TempDir()
{
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW((path_ + L"\\*").c_str(), &data);
    if (h != INVALID_HANDLE_VALUE) {
        do
            DeleteFileW((path_ + L"\\" + data.cFileName).c_str());
        while (FindNextFileW(h, &data));
        // The search handle is closed before the directory is removed, since an open one can keep
        // it in use.
        FindClose(h);
    }
    RemoveDirectoryW(path_.c_str());
}

orbx::Ref<orbx::IString> TempDir::fileUrl(const std::wstring& name, std::size_t size) const
{
    std::wstring path = path_ + L"\\" + name;
    // CREATE_ALWAYS empties a file that exists under this name, so the size is right on repeated
    // use. The share mode 0 keeps others from opening the file until the handle is closed below.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    std::vector<char> bytes(size, 'x');
    DWORD written = 0;
    // A size of 0 leaves the new file empty without a write.
    if (size)
        WriteFile(h, bytes.data(), DWORD(size), &written, nullptr);
    CloseHandle(h);
    return adopt(orbxtest::libraryManager()->PathToFileUrl(wstr(path).get()));
}

orbx::Ref<orbx::CDataComponent_Impl> newDataComponent(bool nameOrdered, orbx::IInterface* project)
{
    return adopt(orbx::CDataComponent_Impl::create(orbxtest::libraryManager(), project, nameOrdered));
}

// The converted name is the name in upper case, so a test can see which of the two a lookup or a
// listener used. The name "docs" goes with the converted name "DOCS".
orbx::Ref<orbx::IDataComponentFolder> addFolder(orbx::IDataComponentFolder* in, const char* name)
{
    return adopt(in->CreateFolder(str(name).get(), str(upper(name).c_str()).get(), str("null:").get()));
}

orbx::Ref<orbx::IDataComponentFile> addFile(orbx::IDataComponentFolder* in, const char* name, std::int64_t size)
{
    return adopt(in->CreateFile(str(name).get(), str(upper(name).c_str()).get(), str("null:").get(), size, nullptr));
}

orbx::Ref<orbx::IDataComponentLink> addLink(orbx::IDataComponentFolder* in, const char* name)
{
    return adopt(in->CreateLink(str(name).get(), str(upper(name).c_str()).get(), str("null:").get(), 7));
}

std::vector<std::string> childNames(orbx::IDataComponentFolder* folder, std::int32_t mask)
{
    std::vector<std::string> names;
    orbx::Ref<orbx::IEnum> e = adopt(folder->EnumChildren(mask));
    // Next hands out a reference that nameOf releases, so the walk leaves no child held.
    while (e->HasMore())
        names.push_back(nameOf(static_cast<orbx::IDataComponentNode*>(e->Next(orbx::iid::DataComponentNode))));
    return names;
}

// Releases the node it is given, so it suits the direct result of a lookup or of Next. A pointer
// held elsewhere, such as a listener's argument, goes through DataListener::name instead.
std::string nameOf(orbx::IDataComponentNode* node)
{
    orbx::Ref<orbx::IDataComponentNode> r = adopt(node);
    return r ? take(r->GetName()) : "<null>";
}

// ---- DataListener

std::string DataListener::name(orbx::IDataComponentNode* node)
{
    // The node stays the caller's; just the string from GetName is released.
    return node ? take(node->GetName()) : "<null>";
}

// Writes down whether the file already has a parent while the question is asked, and answers with
// whatever the test has put in addFileAnswer. GetParent returns a reference, which parent
// releases.
bool DataListener::CanAddFile(orbx::IDataComponent*, orbx::IDataComponentFile* f)
{
    orbx::Ref<orbx::IDataComponentFolder> parent = adopt(f->GetParent());
    note("canadd " + name(f) + (parent ? " parented" : " orphan"));
    return addFileAnswer;
}

void DataListener::OnNodeRemoved(orbx::IDataComponent*, orbx::IDataComponentFolder* parent,
                                 orbx::IDataComponentNode* node)
{
    note("removed " + name(node) + " from " + name(parent));
}

void DataListener::OnTimeChanging(orbx::IDataComponent*, orbx::IDataComponentNode* node, std::int32_t index,
                                  orbx::FileTimeValue value)
{
    // The node still has its old time during this call, so the old value is read from it. With utc
    // 1000 at index 0 and a new value of 9 the line is "time 0 1000->9".
    orbx::FileTimeValue old{};
    node->GetTime(&old, index);
    note("time " + std::to_string(index) + " " + std::to_string(old.utc) + "->" + std::to_string(value.utc));
}

void DataListener::OnRenamed(orbx::IDataComponent*, orbx::IDataComponentNode* node, orbx::IString* oldName,
                             orbx::IString* oldConverted)
{
    // The node already carries its new name here, so the old names come from the arguments.
    note("renamed " + text(oldName) + "/" + text(oldConverted) + " -> " + name(node));
}

void DataListener::OnAttachedObjectChanging(orbx::IDataComponent*, orbx::IDataComponentFile* f, orbx::IInterface* o)
{
    orbx::Ref<orbx::IInterface> old = adopt(f->GetAttachedObject());
    note(std::string("attached ") + (old ? "old" : "none") + "->" + (o ? "new" : "none"));
}

void DataListener::OnLabelChanging(orbx::IDataComponent* c, orbx::IString* label)
{
    // GetLabel returns a reference and goes through take(), while the new label is a borrowed
    // argument and goes through text().
    note("label " + take(c->GetLabel()) + "->" + text(label));
}

void DataListener::OnSizeChanging(orbx::IDataComponent*, orbx::IDataComponentNode* node, std::int64_t size)
{
    note("size " + std::to_string(node->GetSize()) + "->" + std::to_string(size));
}

void DataListener::OnSourceChanged(orbx::IDataComponent*, orbx::IDataComponentNode* node, std::uint32_t flags,
                                   orbx::IString* oldUrl, std::int64_t oldSize)
{
    // Called after the change: the old URL and size are arguments, and the new ones are read from
    // the node.
    note("source " + std::to_string(flags) + " " + text(oldUrl) + " " + std::to_string(oldSize) + " -> " +
         take(node->GetSource()) + " " + std::to_string(node->GetSize()));
}

void DataListener::OnFilesystemRemoved(orbx::IDataComponent* c, orbx::IString* n)
{
    // Written before the hook below runs, so the report of an outer removal stands ahead of those
    // the hook causes.
    note("fs- " + text(n));
    std::string seen;
    // Reads the component's list during the call, which shows whether the removed entry has
    // already left it. The names are joined with commas, and an empty list gives an empty text.
    orbx::Ref<orbx::IEnum> e = adopt(c->EnumFilesystems());
    while (e->HasMore())
        seen += (seen.empty() ? "" : ",") + take(static_cast<orbx::IString*>(e->Next(orbx::iid::String)));
    filesystemsSeen.push_back(seen);
    // Runs last because the hook may change the list; filesystemsSeen then holds the state at the
    // time of the report.
    if (onFilesystemRemoved)
        onFilesystemRemoved(this, c);
}

// ---- ElToritoListener

void ElToritoListener::OnBootImageSourceChanging(orbx::IElToritoComponent* c, orbx::IString* url)
{
    // Before the change the component still answers with the old source. The call after the change
    // writes "source= " with the value read back, so the log shows both the announcement and the
    // outcome.
    note("source " + take(c->GetBootImageSource()) + "->" + text(url));
}

void ElToritoListener::OnBootOptionsChanging(orbx::IElToritoComponent* c, orbx::IString* options)
{
    note("options " + take(c->GetBootOptions()) + "->" + text(options));
}

void ElToritoListener::OnBootImageSourceChanged(orbx::IElToritoComponent* c)
{
    note("source= " + take(c->GetBootImageSource()));
}

void ElToritoListener::OnBootOptionsChanged(orbx::IElToritoComponent* c)
{
    note("options= " + take(c->GetBootOptions()));
}

// ---- ParamsListener

void ParamsListener::OnImageModeChanging(orbx::IProjectParams* p, std::int32_t mode)
{
    // The parameters still hold the old mode here. The three text values below are logged in the
    // same way, old value from the getter and new one from the argument.
    note("mode " + std::to_string(p->GetImageMode()) + "->" + std::to_string(mode));
}

void ParamsListener::OnDiscIdChanging(orbx::IProjectParams* p, orbx::IString* v)
{
    note("id " + take(p->GetDiscId()) + "->" + text(v));
}

void ParamsListener::OnDiscTypeNameChanging(orbx::IProjectParams* p, orbx::IString* v)
{
    note("type " + take(p->GetDiscTypeName()) + "->" + text(v));
}

void ParamsListener::OnDiscCategoryNameChanging(orbx::IProjectParams* p, orbx::IString* v)
{
    note("category " + take(p->GetDiscCategoryName()) + "->" + text(v));
}

} // namespace projecttest
