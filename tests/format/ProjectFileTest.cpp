// The project file: its bytes, round trips of every project kind and the reader's answers to
// damaged files. Files live in a folder of their own under the system's temporary folder.
#include "FormatTestSupport.h"

#include "core/CInterface_Impl.h"
#include "orbx/IEnum.h"
#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/MessageId.h"
#include "orbx/OrbxExports.h"
#include "core/Win32.h"
#include "orbx/FormatExports.h"
#include "orbx/IBLOBProperties.h"
#include "orbx/IBLOBProperty.h"
#include "format/ProjectFileReader.h"
#include "format/ProjectFileWriter.h"
#include "orbx/IAudioComponent.h"
#include "orbx/IAudioSegment.h"
#include "orbx/IComponent.h"
#include "orbx/IDataComponent.h"
#include "orbx/IDataComponentFile.h"
#include "orbx/IDataComponentFolder.h"
#include "orbx/IDataComponentLink.h"
#include "orbx/IDataComponentNode.h"
#include "orbx/IDiscImageComponent.h"
#include "orbx/IFactory.h"
#include "orbx/IFilterDesc.h"
#include "orbx/IMultiFactory.h"
#include "orbx/IProject.h"
#include "orbx/IProjectParams.h"
#include "orbx/ISimpleVideoComponent.h"
#include "orbx/ISimpleVideoSegment.h"
#include "orbx/ProjectExports.h"
#include "core/ProjectManager.h"
#include "format/CFileFormat_Impl.h"
#include "format/FormatObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace orbx;
using formattest::str;
using formattest::take;
using formattest::wstr;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Saves projects to files, inspects the bytes, loads them again and compares, and also feeds the
// reader files assembled by hand. Two sets of helpers mirror each other: chunk, text and fileOf
// build the nested format, while child and path find chunks in what the writer produced. The
// fixture registers test factories once for the suite, then makes projects through the registry.
// Saving comes before reading the bytes or loading, since both work on the file by its path.
template <class T> Ref<T> as(IInterface* object, int number) { return queryAs<T>(object, number); }

// ---- files ----

std::wstring folder()
{
    // The static is set up on the first call, so the folder is made once per process. The process
    // id in its name keeps runs at the same time apart. GetTempPathW ends its result with a
    // backslash, so none is added.
    static const std::wstring path = [] {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        std::wstring p = std::wstring(temp) + L"orbx_projectfile_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(p.c_str(), nullptr);
        return p;
    }();
    return path;
}

std::wstring pathOf(const wchar_t* name) { return folder() + L"\\" + name; }

Bytes readAll(const std::wstring& path)
{
    Bytes bytes;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    // A file that cannot be opened reads as empty, so a test that needs to tell the two apart has
    // to ask exists() as well.
    if (h == INVALID_HANDLE_VALUE)
        return bytes;
    const DWORD size = GetFileSize(h, nullptr);
    bytes.resize(size);
    DWORD got = 0;
    if (size)
        ReadFile(h, bytes.data(), size, &got, nullptr);
    CloseHandle(h);
    return bytes;
}

void writeAll(const std::wstring& path, const Bytes& bytes)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // A failed ASSERT leaves only this function; the caller goes on, with the failure recorded.
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    if (!bytes.empty())
        WriteFile(h, bytes.data(), DWORD(bytes.size()), &put, nullptr);
    CloseHandle(h);
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// ---- chunks, built by hand and found in written files ----

std::uint32_t id4(const char* name)
{
    // Ids are the name's bytes in file order, read as a little-endian number. Shorter names are
    // filled up with zero bytes: "ID" becomes 49 44 00 00.
    std::uint8_t b[4] = {};
    for (int i = 0; i < 4 && name[i]; ++i)
        b[i] = std::uint8_t(name[i]);
    return b[0] | b[1] << 8 | b[2] << 16 | std::uint32_t(b[3]) << 24;
}

void putU32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}
void putU64(Bytes& out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

Bytes chunk(const char* name, const Bytes& payload)
{
    Bytes out;
    putU32(out, id4(name));
    // The size counts the payload alone, without the 12 bytes of id and size. A chunk "ID" around
    // the text "a" is thus 14 bytes long and states a size of 2.
    putU64(out, payload.size());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes text(const char* t)
{
    // Texts are stored as UTF-16, low byte first, without a terminator; the chunk's size gives
    // their length. Widening with a zero byte is right for ASCII only. "Data" gives 8 bytes.
    Bytes out;
    for (; *t; ++t) {
        out.push_back(std::uint8_t(*t));
        out.push_back(0);
    }
    return out;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes fileOf(const Bytes& body)
{
    // The header is 16 bytes: the tag filled up to 8, then the size of the body that follows, so
    // the first chunk starts at offset 16.
    Bytes out = {'v', 'o', 'r', 'p', 'r', 'j', 0, 0};
    putU64(out, body.size());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes vers(std::uint32_t second)
{
    // The first number stays 2 while the second is the caller's. The reader takes files with a
    // second number of 1 and refuses 2.
    Bytes p;
    putU32(p, 2);
    putU32(p, second);
    return chunk("VERS", p);
}

Bytes flag(std::uint32_t value)
{
    Bytes p;
    putU32(p, value);
    return chunk("FLAG", p);
}

// A chunk tree of a written file: offsets of payloads, found by a path of ids.
struct Found {
    // Counted from the start of the file and not from the enclosing chunk, so it can index the
    // bytes directly. The chunk's own id stands 12 bytes before it.
    std::size_t offset = 0;  // payload
    std::uint64_t size = 0;
    bool ok = false;
};

// The first chunk named `name` directly inside the payload [from, from + size).
Found child(const Bytes& file, Found within, const char* name, int skip = 0)
{
    // Walks from header to header: the first chunk of a body starts at 16, and a "VERS" with 8
    // bytes of payload puts the next at 16 + 12 + 8 = 36.
    std::size_t at = within.offset;
    const std::size_t end = within.offset + std::size_t(within.size);
    while (at + 12 <= end) {
        std::uint32_t id = 0;
        std::memcpy(&id, &file[at], 4);
        std::uint64_t size = 0;
        std::memcpy(&size, &file[at + 4], 8);
        // skip goes down only on a chunk whose id matches, because && stops before it otherwise. A
        // skip of 1 therefore finds the second chunk of that name, whatever stands between the
        // two.
        if (id == id4(name) && skip-- == 0)
            return {at + 12, size, true};
        at += 12 + std::size_t(size);
    }
    return {};
}

// Treats the whole body as the payload of one chunk, so that path can start its descent there as
// in any other. A file shorter than the header is marked as not ok.
Found body(const Bytes& file) { return {16, file.size() - 16, file.size() >= 16}; }

Found path(const Bytes& file, std::initializer_list<const char*> names)
{
    // Takes the first chunk of each name and does not go back to try a later sibling: "fPRJ",
    // "fCMP" leads into the first component only. A name that is not found ends the search with ok
    // false and a size of 0.
    Found f = body(file);
    for (const char* n : names) {
        f = child(file, f, n);
        if (!f.ok)
            return f;
    }
    return f;
}

std::uint32_t u32At(const Bytes& file, std::size_t at)
{
    // Copied byte by byte, since chunks follow one another without padding and a number can stand
    // at an odd offset.
    std::uint32_t v;
    std::memcpy(&v, &file[at], 4);
    return v;
}

// ---- a test filter under the filter ids, made by a factory of the test ----

class TestFilter final : public IFilterDesc {
public:
    // The factory is kept as a plain pointer without a reference, so it has to outlive the filter.
    // The count starts at 1, which is the reference the maker hands on.
    TestFilter(IFactory* factory, const wchar_t* type) : factory_(factory), type_(type) {}
    std::int32_t AddRef() override { return ++count_; }
    std::int32_t Release() override
    {
        if (--count_)
            return count_;
        delete this;
        return 0;
    }
    bool QueryInterface(std::int32_t n, void** out) override
    {
        // Both the filter's interface and the one for a factory's products are answered, and the
        // reference added here belongs to the caller.
        if (n == iid::Main || n == iid::FilterDesc || n == iid::FactoryOutput) {
            *out = static_cast<IFilterDesc*>(this);
            AddRef();
            return true;
        }
        *out = nullptr;
        return false;
    }
    IFactory* GetFactory() override
    {
        factory_->AddRef();
        return factory_;
    }
    IString* GetTypeId() override { return ProjectManager()->CreateStringW(type_.c_str(), -1); }
    IBLOBProperties* Save() override
    {
        // Hands out a new set filled from the stored one, so changes a caller makes to the result
        // do not reach the filter.
        IBLOBProperties* set = ORBX_CreateBLOBProperties();
        set->PutAll(settings_.get());
        return set;
    }
    void Load(IBLOBProperties* set) override { settings_->PutAll(set); }

private:
    ~TestFilter() = default;
    std::int32_t count_ = 1;
    IFactory* factory_;
    std::wstring type_;
    Ref<IBLOBProperties> settings_ = Ref<IBLOBProperties>::adopt(ORBX_CreateBLOBProperties());
};

// Makes a TestFilter under its type id, or, with notAFilter, a plain object.
class TestFactory final : public CInterface_Impl<IFactory, 0> {
public:
    // With notAFilter set, Create returns a bare property set. That gives the reader an id which
    // the registry knows but whose object is not a project.
    TestFactory(const wchar_t* type, bool notAFilter) : type_(type), plain_(notAFilter) {}
    IInterface* Create() override
    {
        if (plain_)
            return ORBX_CreateBLOBProperties();
        return static_cast<IFilterDesc*>(new TestFilter(this, type_.c_str()));
    }
    IString* GetName() override { return ProjectManager()->CreateStringW(type_.c_str(), -1); }
    IString* GetType() override { return ProjectManager()->CreateStringW(type_.c_str(), -1); }
    void DeletingDestructor(std::uint32_t) override {}

private:
    std::wstring type_;
    bool plain_;
};

class ProjectFile : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The manager is set before the registry is used. The filter factories have to be there
        // before an audio file is loaded, as the reader drops filters whose id it cannot make.
        ASSERT_TRUE(ORBX_Project_SetManager(ProjectManager()));
        Ref<IMultiFactory> registry = Ref<IMultiFactory>::adopt(ORBX_Project_GetMultiFactory());
        for (const wchar_t* id : {L"audio.filter.normalize", L"audio.filter.equalizer"}) {
            auto* factory = new TestFactory(id, false);
            registry->Add(factory);
            // The registry holds its own reference after Add, so the one from new is given up
            // here.
            factory->Release();
        }
        auto* plain = new TestFactory(L"test.not.a.project", true);
        registry->Add(plain);
        plain->Release();
    }

    Ref<IProject> make(const char* type)
    {
        Ref<IMultiFactory> registry = Ref<IMultiFactory>::adopt(ORBX_Project_GetMultiFactory());
        Ref<IInterface> made = Ref<IInterface>::adopt(registry->Create(str(type).get()));
        return as<IProject>(made.get(), iid::Project);
    }

    template <class T> Ref<T> component(IProject* project, const char* type, int number)
    {
        // Takes the first component of the given type, enumerated under the general component
        // interface and then queried for the special one asked for by number.
        Ref<IEnum> e = Ref<IEnum>::adopt(project->EnumComponents(str(type).get()));
        Ref<IInterface> c = Ref<IInterface>::adopt(e && e->HasMore() ? e->Next(iid::Component) : nullptr);
        return as<T>(c.get(), number);
    }

    std::wstring save(IProject* project, const wchar_t* name)
    {
        const std::wstring p = pathOf(name);
        // A failed write is recorded but does not stop the test, and the path is returned either
        // way. Saving under a name already used replaces that file.
        EXPECT_TRUE(WriteProjectFile(wstr(p.c_str()).get(), project, nullptr));
        return p;
    }

    Ref<IProject> load(const std::wstring& p)
    {
        return Ref<IProject>::adopt(ReadProjectFile(wstr(p.c_str()).get(), nullptr));
    }

    Ref<IProject> loadBytes(const Bytes& bytes)
    {
        // The same name serves each crafted file, so a call overwrites the one before it.
        const std::wstring p = pathOf(L"crafted.vorprj");
        writeAll(p, bytes);
        return load(p);
    }
};


TEST_F(ProjectFile, ANewDataProjectStartsWithTheTagVersionAndTypeId)
{
    Ref<IProject> project = make("project.datadisc");
    ASSERT_TRUE(project);
    const Bytes file = readAll(save(project.get(), L"new.vorprj"));
    // 92 is the end of the type id's text: 16 bytes of header, 20 of "VERS", 12 for the header of
    // "fPRJ", 12 for that of "ID" and 32 for sixteen UTF-16 characters. The slices below rely on
    // these offsets.
    ASSERT_GE(file.size(), 92u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), (Bytes{0x76, 0x6f, 0x72, 0x70, 0x72, 0x6a, 0, 0}));
    EXPECT_EQ(Bytes(file.begin() + 16, file.begin() + 36),
              (Bytes{0x56, 0x45, 0x52, 0x53, 8, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(Bytes(file.begin() + 36, file.begin() + 40), (Bytes{'f', 'P', 'R', 'J'}));
    EXPECT_EQ(Bytes(file.begin() + 48, file.begin() + 60), (Bytes{0x49, 0x44, 0, 0, 0x20, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(file.begin() + 60, file.begin() + 92), text("project.datadisc"));
    // The header's body size is the body's.
    std::uint64_t bodySize = 0;
    std::memcpy(&bodySize, &file[8], 8);
    EXPECT_EQ(bodySize, file.size() - 16);
}

TEST_F(ProjectFile, AbsentValuesWriteNoChunkAndEmptyOnesAnEmptyChunk)
{
    Ref<IProject> bare = make("project.erasedisc");
    ASSERT_TRUE(bare);
    Bytes file = readAll(save(bare.get(), L"bare.vorprj"));
    EXPECT_FALSE(path(file, {"fPRJ", "fCMP"}).ok) << "a project without components";
    const Found set = path(file, {"fPRJ", "fPPS"});
    ASSERT_TRUE(set.ok);
    // A set of properties without entries is still written, as a chunk of size 0, unlike the
    // missing component above.
    EXPECT_EQ(set.size, 0u);

    Ref<IProject> project = make("project.datadisc");
    Ref<IProjectParams> params = Ref<IProjectParams>::adopt(project->GetParams());
    ASSERT_TRUE(params->SetImageMode(2));
    file = readAll(save(project.get(), L"bare.vorprj"));
    EXPECT_FALSE(path(file, {"fPRJ", "SUB"}).ok);
    const Found prm = path(file, {"fPRJ", "fPRM"});
    ASSERT_TRUE(prm.ok);
    // 12 bytes of chunk header and 4 of value, so texts that were not set leave no trace in the
    // payload.
    EXPECT_EQ(prm.size, 16u);  // FLAG alone
    const Found flagChunk = child(file, prm, "FLAG");
    ASSERT_TRUE(flagChunk.ok);
    EXPECT_EQ(u32At(file, flagChunk.offset), 0u) << "only 1 is written as 1";

    project->SetSubType(str("").get());
    params->SetDiscId(str("").get());
    params->SetImageMode(1);
    file = readAll(save(project.get(), L"bare.vorprj"));
    // A chunk that was not found has a size of 0 as well, so the size alone proves nothing and the
    // next line has to ask for ok.
    EXPECT_EQ(path(file, {"fPRJ", "SUB"}).size, 0u);
    EXPECT_TRUE(path(file, {"fPRJ", "SUB"}).ok);
    EXPECT_TRUE(path(file, {"fPRJ", "fPRM", "DCID"}).ok);
    EXPECT_FALSE(path(file, {"fPRJ", "fPRM", "DCAT"}).ok);
    EXPECT_EQ(u32At(file, path(file, {"fPRJ", "fPRM", "FLAG"}).offset), 1u);
}

struct Times {
    std::int64_t zone[3];
    std::uint64_t time[3];
};

void setTimes(IDataComponentNode* node, const Times& t)
{
    for (int i = 0; i < 3; ++i)
        node->SetTime({t.zone[i], t.time[i]}, i);
}

void expectTimes(IDataComponentNode* node, const Times& t)
{
    for (int i = 0; i < 3; ++i) {
        FileTimeValue v{};
        node->GetTime(&v, i);
        EXPECT_EQ(v.localOffset, t.zone[i]) << "slot " << i;
        EXPECT_EQ(v.utc, t.time[i]) << "slot " << i;
    }
}

// Zone offsets count nanoseconds, and this is one hour of them. Tree nodes store them in a single
// byte, in steps of ten minutes.
constexpr std::int64_t kHour = 3'600'000'000'000;
// Not an offset but a mark of its own, which is packed as the byte 0x80 and comes back unchanged.
constexpr std::int64_t kNoZone = std::int64_t(0xE000000000000001ull);

TEST_F(ProjectFile, ADataProjectComesBackWithItsTreeNamesSourcesAndTimes)
{
    Ref<IProject> project = make("project.datadisc");
    Ref<IDataComponent> data = component<IDataComponent>(project.get(), "Data", iid::DataComponent);
    ASSERT_TRUE(data);
    data->SetLabel(str("MY DISC").get());
    data->AddFilesystem(str("ISO9660").get());
    data->AddFilesystem(str("UDF").get());
    Ref<IDataComponentFolder> root = Ref<IDataComponentFolder>::adopt(data->GetRootFolder());
    root->SetSource(str("C:\\base").get(), 0);
    // One slot each for a zero offset, a real one and the mark, so the three records of the node's
    // head must differ in their last byte.
    const Times rootTimes{{0, kHour, kNoZone}, {1, 2, 3}};
    setTimes(root.get(), rootTimes);

    Ref<IDataComponentFile> file = Ref<IDataComponentFile>::adopt(
        root->CreateFile(str("a.txt").get(), str("a.txt").get(), str("C:\\base\\a.txt").get(), 123, nullptr));
    ASSERT_TRUE(file);
    const Times fileTimes{{-kHour, 6 * kHour, kNoZone}, {~0ull, 0, 0x0123456789ABCDEFull}};
    setTimes(as<IDataComponentNode>(file.get(), iid::DataComponentNode).get(), fileTimes);
    Ref<IDataComponentLink> link = Ref<IDataComponentLink>::adopt(
        root->CreateLink(str("b.lnk").get(), str("B.LNK").get(), str("D:\\elsewhere").get(), 7));
    ASSERT_TRUE(link);
    Ref<IDataComponentFolder> sub =
        Ref<IDataComponentFolder>::adopt(root->CreateFolder(str("sub").get(), str("sub").get(), str("C:\\base\\sub").get()));
    ASSERT_TRUE(sub);
    Ref<IDataComponentFile> inner = Ref<IDataComponentFile>::adopt(
        sub->CreateFile(str("c.bin").get(), str("c.bin").get(), str("C:\\base\\sub\\c.bin").get(), 0, nullptr));
    ASSERT_TRUE(inner);

    const std::wstring saved = save(project.get(), L"data.vorprj");
    const Bytes bytes = readAll(saved);

    // Pre-order: the root's node, its leaves (file, link), then the subfolder.
    const Found rootFolder = path(bytes, {"fPRJ", "fCMP", "fKID", "fFDR"});
    ASSERT_TRUE(rootFolder.ok);
    const Found rootHead = path(bytes, {"fPRJ", "fCMP", "fKID", "fFDR", "fNOD", "HEAD"});
    // A head is 4 bytes of kind and three time records of 9 bytes, 31 in all. The zone code is the
    // last byte of a record, hence the offsets 12, 21 and 30 for 0, plus one hour and the mark.
    EXPECT_EQ(rootHead.size, 31u);
    EXPECT_EQ(bytes[rootHead.offset + 12], 0x00);
    EXPECT_EQ(bytes[rootHead.offset + 21], 0x06);
    EXPECT_EQ(bytes[rootHead.offset + 30], 0x80);
    const Found leaves = path(bytes, {"fPRJ", "fCMP", "fKID", "fFDR", "fKID", "fLEF"});
    ASSERT_TRUE(leaves.ok);
    const Found fileNode = child(bytes, leaves, "fNOD");
    const Found fileHead = child(bytes, fileNode, "HEAD");
    // Files and links carry 8 more bytes for their size: 31 + 8 = 39.
    EXPECT_EQ(fileHead.size, 39u);
    EXPECT_EQ(bytes[fileHead.offset + 12], 0xFA) << "-1 h keeps its code";
    EXPECT_FALSE(child(bytes, fileNode, "CNME").ok) << "second name equal to the name";
    const Found dsrc = child(bytes, fileNode, "DSRC");
    ASSERT_TRUE(dsrc.ok);
    // Sources are stored against the parent's. "C:\base\a.txt" shares the 7 characters of
    // "C:\base", so only "\a.txt" follows, 6 characters or 12 bytes. The first number counts
    // characters and the second bytes, and the text starts after both.
    EXPECT_EQ(u32At(bytes, dsrc.offset), 7u);
    EXPECT_EQ(u32At(bytes, dsrc.offset + 4), 12u);
    EXPECT_EQ(Bytes(bytes.begin() + dsrc.offset + 8, bytes.begin() + dsrc.offset + 20), text("\\a.txt"));
    // The second node among the leaves is the link. Its second name is "B.LNK", and the comparison
    // that would leave the chunk out minds case. Its source lies on another drive and so shares
    // nothing with the parent's.
    const Found linkNode = child(bytes, leaves, "fNOD", 1);
    EXPECT_TRUE(child(bytes, linkNode, "CNME").ok) << "differs in case only";
    EXPECT_EQ(u32At(bytes, child(bytes, linkNode, "DSRC").offset), 0u) << "no shared units";

    Ref<IProject> back = load(saved);
    ASSERT_TRUE(back);
    EXPECT_EQ(take(back->GetType()), "project.datadisc");
    Ref<IDataComponent> data2 = component<IDataComponent>(back.get(), "Data", iid::DataComponent);
    ASSERT_TRUE(data2);
    EXPECT_EQ(take(data2->GetLabel()), "MY DISC");
    std::vector<std::string> filesystems;
    Ref<IEnum> fs = Ref<IEnum>::adopt(data2->EnumFilesystems());
    while (fs->HasMore())
        filesystems.push_back(take(static_cast<IString*>(fs->Next(iid::String))));
    EXPECT_EQ(filesystems, (std::vector<std::string>{"ISO9660", "UDF"}));

    Ref<IDataComponentFolder> root2 = Ref<IDataComponentFolder>::adopt(data2->GetRootFolder());
    // The root has no parent to share with, so its source must come back from its own chunk; the
    // children's sources are put together from it.
    EXPECT_EQ(take(root2->GetSource()), "C:\\base");
    expectTimes(root2.get(), rootTimes);
    Ref<IDataComponentNode> file2 = Ref<IDataComponentNode>::adopt(root2->FindNodeExact(str("a.txt").get()));
    ASSERT_TRUE(file2);
    EXPECT_EQ(file2->GetKind(), 1);
    EXPECT_EQ(file2->GetSize(), 123);
    EXPECT_EQ(take(file2->GetSource()), "C:\\base\\a.txt");
    EXPECT_EQ(take(file2->GetConvertedName()), "a.txt");
    expectTimes(file2.get(), fileTimes);
    Ref<IDataComponentNode> link2 = Ref<IDataComponentNode>::adopt(root2->FindNodeExact(str("b.lnk").get()));
    ASSERT_TRUE(link2);
    EXPECT_EQ(link2->GetKind(), 2);
    EXPECT_EQ(link2->GetSize(), 7);
    EXPECT_EQ(take(link2->GetConvertedName()), "B.LNK");
    EXPECT_EQ(take(link2->GetSource()), "D:\\elsewhere");
    // A path with a slash leads down through the subfolder, whose source is itself stored against
    // the root's.
    Ref<IDataComponentNode> inner2 = Ref<IDataComponentNode>::adopt(root2->FindNodeExact(str("sub/c.bin").get()));
    ASSERT_TRUE(inner2);
    EXPECT_EQ(take(inner2->GetSource()), "C:\\base\\sub\\c.bin");

    // What came back writes the same bytes.
    EXPECT_EQ(readAll(save(back.get(), L"data2.vorprj")), bytes);
}

TEST_F(ProjectFile, ZoneCodes)
{
    struct Case {
        std::int64_t zone;
        std::uint8_t code;
        std::int64_t back;
    };
    // A code counts steps of 600'000'000'000 as a signed byte: one hour gives 6 and minus one hour
    // 0xFA, which is -6. A remainder under half a second changes nothing. One nanosecond short of
    // minus ten minutes still gives 0xFF, which plain division towards zero would turn into 0,
    // while minus 100 seconds does give 0.
    const Case cases[] = {
        {0, 0x00, 0},
        {kHour, 0x06, kHour},
        {-kHour, 0xFA, -kHour},
        {kNoZone, 0x80, kNoZone},
        {kHour + 499'999'999, 0x06, kHour},
        {-kHour - 499'999'999, 0xFA, -kHour},
        {-600'000'000'000 + 1, 0xFF, -600'000'000'000},
        {-100'000'000'000, 0x00, 0},
    };
    for (const Case& c : cases) {
        std::uint8_t record[9];
        PackTimeRecord(c.zone, 0x1122334455667788ull, record);
        EXPECT_EQ(record[8], c.code) << c.zone;
        // The time fills the first 8 bytes of the record, lowest byte first, and the zone code
        // comes after it.
        EXPECT_EQ(record[0], 0x88);
        EXPECT_EQ(record[7], 0x11);
    }
}

TEST_F(ProjectFile, AnAudioProjectKeepsItsSegmentsFiltersAndValues)
{
    Ref<IProject> project = make("project.audiodisc");
    Ref<IAudioComponent> audio = component<IAudioComponent>(project.get(), "Audio", iid::AudioComponent);
    ASSERT_TRUE(audio);
    Ref<IMultiFactory> registry = Ref<IMultiFactory>::adopt(ORBX_Project_GetMultiFactory());
    Ref<IAudioSegment> first = Ref<IAudioSegment>::adopt(audio->InsertSegment(-1, str("file:///C:/a.wav").get(), false));
    ASSERT_TRUE(first);
    // Negative zero equals zero in a comparison, so only the sign bit can show whether the value
    // survived. The length and time below have their top bit set, which would be spoilt by a
    // detour through a signed or floating type.
    first->SetDuration(-0.0);
    first->SetLength(0xFEDCBA9876543210ull);
    first->SetSourceTime({-7, 0x8000000000000001ull});
    first->SetPause(2.5);
    const std::uint8_t gain[] = {1, 2, 3, 0, 255};
    for (const char* id : {"audio.filter.normalize", "audio.filter.equalizer"}) {
        Ref<IInterface> made = Ref<IInterface>::adopt(registry->Create(str(id).get()));
        Ref<IFilterDesc> filter = as<IFilterDesc>(made.get(), iid::FilterDesc);
        ASSERT_TRUE(filter);
        Ref<IBLOBProperties> set = Ref<IBLOBProperties>::adopt(ORBX_CreateBLOBProperties());
        // The size comes from the length of the id, so the check after loading can work it out
        // again from the id alone. Both ids have 22 characters, which gives 22 % 5 + 1 = 3 bytes.
        set->SetValue(L"data", gain, std::strlen(id) % 5 + 1);
        filter->Load(set.get());
        // An index of -1 appends, so the filters must come back in the order of this loop. The
        // same holds for the segments.
        first->InsertFilter(-1, filter.get());
    }
    Ref<IAudioSegment> second = Ref<IAudioSegment>::adopt(audio->InsertSegment(-1, str("file:///C:/b.wav").get(), false));
    second->SetDuration(1.0 / 3.0);

    const std::wstring saved = save(project.get(), L"audio.vorprj");
    Bytes bytes = readAll(saved);
    Ref<IProject> back = load(saved);
    ASSERT_TRUE(back);
    Ref<IAudioComponent> audio2 = component<IAudioComponent>(back.get(), "Audio", iid::AudioComponent);
    ASSERT_EQ(audio2->GetSegmentCount(), 2u);
    Ref<IAudioSegment> first2 = Ref<IAudioSegment>::adopt(audio2->GetSegment(0));
    EXPECT_EQ(take(first2->GetSource()), "file:///C:/a.wav");
    const double duration = first2->GetDuration();
    EXPECT_TRUE(std::signbit(duration) && duration == 0.0) << "bit for bit";
    EXPECT_EQ(first2->GetLength(), 0xFEDCBA9876543210ull);
    FileTimeValue t{};
    first2->GetSourceTime(&t);
    // A segment keeps its offset in full. The one-byte code of the tree's nodes would have turned
    // -7 into 0.
    EXPECT_EQ(t.localOffset, -7);
    EXPECT_EQ(t.utc, 0x8000000000000001ull);
    EXPECT_EQ(first2->GetPause(), 2.5);
    std::vector<std::string> ids;
    Ref<IEnum> filters = Ref<IEnum>::adopt(first2->EnumFilters());
    while (filters->HasMore()) {
        Ref<IFilterDesc> f = Ref<IFilterDesc>::adopt(static_cast<IFilterDesc*>(filters->Next(iid::FilterDesc)));
        const std::string id = take(f->GetTypeId());
        ids.push_back(id);
        Ref<IBLOBProperties> set = Ref<IBLOBProperties>::adopt(f->Save());
        const void* data = nullptr;
        std::uint64_t size = 0;
        ASSERT_TRUE(set->GetValue(L"data", &data, &size));
        EXPECT_EQ(size, id.size() % 5 + 1);
        EXPECT_EQ(std::memcmp(data, gain, size_t(size)), 0);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"audio.filter.normalize", "audio.filter.equalizer"}));
    Ref<IAudioSegment> second2 = Ref<IAudioSegment>::adopt(audio2->GetSegment(1));
    EXPECT_EQ(second2->GetDuration(), 1.0 / 3.0);
    EXPECT_EQ(second2->GetPause(), -1.0) << "a new segment's extra value";

    // An unknown filter id is dropped and the others kept: rename the first "FID" in place
    // to an id of the same length.
    const Found fid = path(bytes, {"fPRJ", "fCMP", "fSEG", "fFLT", "FID"});
    ASSERT_TRUE(fid.ok);
    const Bytes unknown = text("audio.filter.unknownXY");
    // The new id has to fill exactly the old payload of 44 bytes; otherwise the sizes of the
    // chunks around it would no longer fit and the file would count as damaged.
    ASSERT_EQ(unknown.size(), fid.size);
    std::copy(unknown.begin(), unknown.end(), bytes.begin() + fid.offset);
    Ref<IProject> pruned = loadBytes(bytes);
    ASSERT_TRUE(pruned);
    Ref<IAudioComponent> audio3 = component<IAudioComponent>(pruned.get(), "Audio", iid::AudioComponent);
    Ref<IAudioSegment> first3 = Ref<IAudioSegment>::adopt(audio3->GetSegment(0));
    EXPECT_EQ(Ref<IEnum>::adopt(first3->EnumFilters())->GetCount(), 1);
}

TEST_F(ProjectFile, MissingExtraValueKeepsTheDefault)
{
    Ref<IProject> project = make("project.audiodisc");
    Ref<IAudioComponent> audio = component<IAudioComponent>(project.get(), "Audio", iid::AudioComponent);
    Ref<IAudioSegment>::adopt(audio->InsertSegment(-1, str("x.wav").get(), false))->SetPause(9.0);
    Bytes bytes = readAll(save(project.get(), L"met2.vorprj"));
    // Turn "MET2" into an id the reader never looks for; the segment's size stays.
    const Found seg = path(bytes, {"fPRJ", "fCMP", "fSEG"});
    const Found met2 = child(bytes, seg, "MET2");
    ASSERT_TRUE(met2.ok);
    // The id starts 12 bytes before the payload, so this changes its first letter. The reader
    // passes over the unknown chunk by its size, and the segment keeps the -1.0 it was made with
    // instead of the 9.0 saved.
    bytes[met2.offset - 12] = 'X';
    Ref<IProject> back = loadBytes(bytes);
    ASSERT_TRUE(back);
    Ref<IAudioComponent> audio2 = component<IAudioComponent>(back.get(), "Audio", iid::AudioComponent);
    EXPECT_EQ(Ref<IAudioSegment>::adopt(audio2->GetSegment(0))->GetPause(), -1.0);
}

TEST_F(ProjectFile, ADiscImageComponentWritesImageFormatAndUrlOnlyWhenSet)
{
    Ref<IProject> project = make("project.discimage");
    Ref<IDiscImageComponent> image = component<IDiscImageComponent>(project.get(), "DiscImage", iid::DiscImageComponent);
    ASSERT_TRUE(image);
    Bytes bytes = readAll(save(project.get(), L"image.vorprj"));
    // Neither value has been set yet, so both chunks are absent and not empty.
    EXPECT_FALSE(path(bytes, {"fPRJ", "fCMP", "IMF"}).ok);
    EXPECT_FALSE(path(bytes, {"fPRJ", "fCMP", "URL"}).ok);

    Ref<IFileFormat> format = Ref<IFileFormat>::adopt(
        CreateFileFormat(str("Test image").get(), str("fileformat.test.unknown").get(), {}));
    image->SetImageFormat(format.get());
    image->SetImageURL(str("file:///C:/disc.iso").get());
    const std::wstring saved = save(project.get(), L"image.vorprj");
    bytes = readAll(saved);
    const Found imf = path(bytes, {"fPRJ", "fCMP", "IMF"});
    ASSERT_TRUE(imf.ok);
    // Only the format's id goes into the file, not its name. On loading, the id is looked up
    // again.
    EXPECT_EQ(Bytes(bytes.begin() + imf.offset, bytes.begin() + imf.offset + imf.size), text("fileformat.test.unknown"));
    Ref<IProject> back = load(saved);
    ASSERT_TRUE(back);
    Ref<IDiscImageComponent> image2 = component<IDiscImageComponent>(back.get(), "DiscImage", iid::DiscImageComponent);
    EXPECT_EQ(take(image2->GetImageURL()), "file:///C:/disc.iso");
    // The unknown format comes back as null, yet the project loads and the URL is kept.
    EXPECT_FALSE(Ref<IFileFormat>::adopt(image2->GetImageFormat())) << "an id the URL registry does not know";
}

TEST_F(ProjectFile, ASimpleVideoProjectKeepsTargetLabelAndSegments)
{
    Ref<IProject> project = make("project.simplevideo");
    Ref<ISimpleVideoComponent> video = component<ISimpleVideoComponent>(project.get(), "SimpleVideo", iid::SimpleVideoComponent);
    ASSERT_TRUE(video);
    Bytes bytes = readAll(save(project.get(), L"video.vorprj"));
    const Found cmp = path(bytes, {"fPRJ", "fCMP"});
    // Nothing has been set on the component so far, so these are the defaults of a new one, and
    // they are written out like chosen values.
    const Found trgt = child(bytes, cmp, "TRGT");
    const Found labl = child(bytes, cmp, "LABL");
    ASSERT_TRUE(trgt.ok && labl.ok);
    EXPECT_EQ(Bytes(bytes.begin() + trgt.offset, bytes.begin() + trgt.offset + trgt.size), text("video.videocd20"));
    EXPECT_EQ(Bytes(bytes.begin() + labl.offset, bytes.begin() + labl.offset + labl.size), text("VIDEOCD"));

    video->SetVolumeLabel(str("HOLIDAY").get());
    for (int i = 0; i < 2; ++i) {
        Ref<ISimpleVideoSegment> s = Ref<ISimpleVideoSegment>::adopt(
            video->InsertSegment(-1, str(i ? "file:///C:/b.mpg" : "file:///C:/a.mpg").get(), false));
        ASSERT_TRUE(s);
        // Both segments get different values, 12.25 and 24.5 for the duration, so a mix-up of the
        // two would show.
        s->SetDuration(12.25 * (i + 1));
        s->SetLength(1000u + i);
        s->SetSourceTime({kHour * i, 77u + i});
    }
    const std::wstring saved = save(project.get(), L"video.vorprj");
    Ref<IProject> back = load(saved);
    ASSERT_TRUE(back);
    Ref<ISimpleVideoComponent> video2 = component<ISimpleVideoComponent>(back.get(), "SimpleVideo", iid::SimpleVideoComponent);
    EXPECT_EQ(take(video2->GetTargetType()), "video.videocd20");
    EXPECT_EQ(take(video2->GetVolumeLabel()), "HOLIDAY");
    ASSERT_EQ(video2->GetSegmentCount(), 2u);
    for (int i = 0; i < 2; ++i) {
        Ref<ISimpleVideoSegment> s = Ref<ISimpleVideoSegment>::adopt(video2->GetSegment(i));
        EXPECT_EQ(take(s->GetSource()), i ? "file:///C:/b.mpg" : "file:///C:/a.mpg");
        EXPECT_EQ(s->GetDuration(), 12.25 * (i + 1));
        EXPECT_EQ(s->GetLength(), 1000u + i);
        FileTimeValue t{};
        s->GetSourceTime(&t);
        EXPECT_EQ(t.localOffset, kHour * i);
        EXPECT_EQ(t.utc, 77u + i);
    }
}

TEST_F(ProjectFile, PropertiesAndParametersComeBack)
{
    Ref<IProject> project = make("project.datadisc");
    project->SetSubType(str("sub text").get());
    Ref<IBLOBProperties> set = Ref<IBLOBProperties>::adopt(project->GetProperties());
    const std::uint8_t blob[] = {0, 1, 2, 0xFF};
    set->SetValue(L"alpha", blob, sizeof blob);
    // An entry with no bytes differs from an entry that is not there: it has to be found again,
    // with a size of 0.
    set->SetValue(L"empty", blob, 0);
    Ref<IProjectParams> params = Ref<IProjectParams>::adopt(project->GetParams());
    params->SetDiscCategoryName(str("CAT").get());
    params->SetDiscTypeName(str("TYP").get());
    params->SetDiscId(str("ID1").get());
    params->SetImageMode(1);
    Ref<IComponent> data = component<IComponent>(project.get(), "Data", iid::Component);
    // GetProperties gives the component's own set and not a copy, so a value put in here is saved
    // without handing the set back.
    Ref<IBLOBProperties>::adopt(data->GetProperties())->SetValue(L"c", blob, 2);

    Ref<IProject> back = load(save(project.get(), L"props.vorprj"));
    ASSERT_TRUE(back);
    EXPECT_EQ(take(back->GetSubType()), "sub text");
    Ref<IBLOBProperties> set2 = Ref<IBLOBProperties>::adopt(back->GetProperties());
    const void* d = nullptr;
    std::uint64_t n = 0;
    ASSERT_TRUE(set2->GetValue(L"alpha", &d, &n));
    EXPECT_EQ(n, sizeof blob);
    EXPECT_EQ(std::memcmp(d, blob, sizeof blob), 0);
    ASSERT_TRUE(set2->GetValue(L"empty", &d, &n));
    EXPECT_EQ(n, 0u);
    Ref<IProjectParams> params2 = Ref<IProjectParams>::adopt(back->GetParams());
    EXPECT_EQ(take(params2->GetDiscCategoryName()), "CAT");
    EXPECT_EQ(take(params2->GetDiscTypeName()), "TYP");
    EXPECT_EQ(take(params2->GetDiscId()), "ID1");
    EXPECT_EQ(params2->GetImageMode(), 1);
    Ref<IComponent> data2 = component<IComponent>(back.get(), "Data", iid::Component);
    EXPECT_TRUE(Ref<IBLOBProperties>::adopt(data2->GetProperties())->GetValue(L"c", &d, &n));
    EXPECT_EQ(n, 2u);
}

// A minimal data project body around the given "fPRM" payload and data tree.
Bytes dataFile(const Bytes& prm, const Bytes& tree, const char* typeId = "project.datadisc")
{
    // The fixed parts make a valid file as long as the arguments are, so a test can spoil one
    // place and blame the result on that. An empty tree leaves an empty "fKID", which stands for
    // no root folder.
    return fileOf(cat({vers(1), chunk("fPRJ", cat({chunk("ID", text(typeId)), chunk("fPPS", {}), chunk("fPRM", prm),
                                                   chunk("fCMP", cat({chunk("TYPE", text("Data")), chunk("fPPS", {}),
                                                                      chunk("fFS", {}), chunk("LABL", text("L")),
                                                                      chunk("fKID", tree)}))}))}));
}

Bytes head(std::uint32_t kind, std::uint64_t size)
{
    Bytes p;
    putU32(p, kind);
    // The 27 zero bytes are three time records of 9 bytes. Kind 0 is a folder and has no size, so
    // its head ends at 31 bytes; other kinds go on to 39.
    p.resize(p.size() + 27, 0);
    if (kind)
        putU64(p, size);
    return chunk("HEAD", p);
}

Bytes dsrc(std::uint32_t shared, std::uint32_t restBytes, const Bytes& rest)
{
    Bytes p;
    // The byte count is passed apart from the text, so that a test can state one that does not
    // match. A true one for "\f" is 4.
    putU32(p, shared);
    putU32(p, restBytes);
    p.insert(p.end(), rest.begin(), rest.end());
    return chunk("DSRC", p);
}

// The root with source "C:\base" and one file whose node ends with extra.
Bytes treeWithFile(const Bytes& fileExtra)
{
    // The root's 14 bytes are the seven characters of "C:\base", which is what a child's shared
    // count refers to. Without extra content the file simply has no source.
    return chunk("fFDR", cat({chunk("fNOD", cat({head(0, 0), chunk("NAME", {}), dsrc(0, 14, text("C:\\base"))})),
                              chunk("fKID", chunk("fLEF", chunk("fNOD", cat({head(1, 5), chunk("NAME", text("f")),
                                                                             fileExtra}))))}));
}

TEST_F(ProjectFile, ACraftedFileWithAFolderAndSharedSourceReads)
{
    // 7 characters are taken from the root's "C:\base" and the 4 bytes of "\f" are added, which
    // gives "C:\base\f".
    Ref<IProject> project = loadBytes(dataFile(flag(1), treeWithFile(dsrc(7, 4, text("\\f")))));
    ASSERT_TRUE(project);
    Ref<IDataComponent> data = component<IDataComponent>(project.get(), "Data", iid::DataComponent);
    Ref<IDataComponentFolder> root = Ref<IDataComponentFolder>::adopt(data->GetRootFolder());
    Ref<IDataComponentNode> f = Ref<IDataComponentNode>::adopt(root->FindNodeExact(str("f").get()));
    ASSERT_TRUE(f);
    EXPECT_EQ(take(f->GetSource()), "C:\\base\\f");
    EXPECT_EQ(f->GetSize(), 5);
}

TEST_F(ProjectFile, ComponentsOfOtherTypesCarryOnlyTheirProperties)
{
    Ref<IProject> project = make("project.datadisc");
    Ref<IComponent> boot = component<IComponent>(project.get(), "ElTorito", iid::Component);
    ASSERT_TRUE(boot);
    const std::uint8_t b = 9;
    Ref<IBLOBProperties>::adopt(boot->GetProperties())->SetValue(L"boot", &b, 1);
    const Bytes file = readAll(save(project.get(), L"boot.vorprj"));
    const Found prj = path(file, {"fPRJ"});
    Found cmp;
    // Goes through the components by number until the type fits. If none does, child returns a
    // chunk that is not ok, which ends the loop and fails the assertion after it.
    for (int i = 0; (cmp = child(file, prj, "fCMP", i)).ok; ++i) {
        const Found type = child(file, cmp, "TYPE");
        if (Bytes(file.begin() + type.offset, file.begin() + type.offset + type.size) == text("ElTorito"))
            break;
    }
    ASSERT_TRUE(cmp.ok);
    const Found set = child(file, cmp, "fPPS");
    ASSERT_TRUE(set.ok);
    // The property set ends where the component ends. Absolute offsets make this comparison
    // possible without adding headers.
    EXPECT_EQ(set.offset + set.size, cmp.offset + cmp.size) << "nothing after its set";

    Ref<IProject> back = load(pathOf(L"boot.vorprj"));
    ASSERT_TRUE(back);
    Ref<IComponent> boot2 = component<IComponent>(back.get(), "ElTorito", iid::Component);
    EXPECT_FALSE(Ref<IBLOBProperties>::adopt(boot2->GetProperties())->IsAbsent(L"boot"));
}

TEST_F(ProjectFile, RepeatedAndForeignComponentsAndUnknownNodeKinds)
{
    // Kind 7 is not a kind the reader knows. It stands before the good file on purpose, so that a
    // walk which stopped there would lose "f".
    const Bytes root = chunk("fFDR", cat({chunk("fNOD", cat({head(0, 0), chunk("NAME", {})})),
                                          chunk("fKID", chunk("fLEF", cat({chunk("fNOD", cat({head(7, 1), chunk("NAME", text("odd"))})),
                                                                          chunk("fNOD", cat({head(1, 4), chunk("NAME", text("f")), dsrc(0, 2, text("x"))}))})))}));
    auto dataCmp = [&](const char* label) {
        // The type is written in lower case here and still finds the component "Data".
        return chunk("fCMP", cat({chunk("TYPE", text("data")), chunk("fPPS", {}), chunk("fFS", {}), chunk("LABL", text(label)),
                                  chunk("fKID", root)}));
    };
    // A component type the project lacks, with content the reader must not look into.
    const Bytes foreign = chunk("fCMP", cat({chunk("TYPE", text("Audio")), chunk("junk", Bytes(5, 0xEE))}));
    const Bytes file = fileOf(cat({vers(1), chunk("fPRJ", cat({chunk("ID", text("project.datadisc")), chunk("fPPS", {}),
                                                              chunk("fPRM", flag(0)), dataCmp("FIRST"), foreign,
                                                              dataCmp("SECOND")}))}));
    Ref<IProject> project = loadBytes(file);
    ASSERT_TRUE(project);
    Ref<IDataComponent> data = component<IDataComponent>(project.get(), "Data", iid::DataComponent);
    EXPECT_EQ(take(data->GetLabel()), "SECOND") << "both fill the first component, the second last";
    Ref<IDataComponentFolder> rootFolder = Ref<IDataComponentFolder>::adopt(data->GetRootFolder());
    EXPECT_FALSE(Ref<IDataComponentNode>::adopt(rootFolder->FindNodeExact(str("odd").get())));
    Ref<IDataComponentNode> f = Ref<IDataComponentNode>::adopt(rootFolder->FindNodeExact(str("f").get()));
    ASSERT_TRUE(f) << "the walk goes on after an unknown kind";
    EXPECT_EQ(take(f->GetSource()), "x") << "a root without a source shares nothing";
}

TEST_F(ProjectFile, DamagedFilesGiveNull)
{
    const Bytes good = dataFile(flag(0), treeWithFile({}));
    Bytes truncated = good;
    // Cuts off the last name's 2 bytes and 3 bytes of its chunk header, while the sizes of the
    // enclosing chunks still state the full length.
    truncated.resize(good.size() - 5);
    // "DATA" claiming 3 GiB right after its "ID".
    Bytes hugeData;
    {
        Bytes claim;
        putU32(claim, id4("DATA"));
        // Not one byte of payload follows the claim, and the chunks around it state their true,
        // small sizes, so the claimed 3 GiB reach past them and past the file.
        putU64(claim, 3ull << 30);
        hugeData = fileOf(cat({vers(1), chunk("fPRJ", cat({chunk("ID", text("project.datadisc")),
                                                          chunk("fPPS", chunk("fPRP", cat({chunk("ID", text("a")), claim})))}))}));
    }
    // Three bytes are one and a half UTF-16 characters, so the text has no valid length.
    Bytes odd = fileOf(cat({vers(1), chunk("fPRJ", cat({chunk("ID", Bytes{'p', 0, 'r'})}))}));
    struct Case {
        const char* what;
        Bytes file;
        // For these cases the test also checks the last error; for the others it asks only for a
        // null result. The offsets in the source rows refer to "C:\base": 8 is one character more
        // than it has, 6 does not match the 4 bytes present, and 3 is not a whole number of
        // characters.
        bool formatError;  // leaves the last error as it was
    };
    const Case cases[] = {
        {"version 2", fileOf(cat({vers(2), chunk("fPRJ", {})})), true},
        {"unknown type id", dataFile(flag(0), {}, "project.nosuchthing"), true},
        {"created object is no project", dataFile(flag(0), {}, "test.not.a.project"), true},
        {"wrong tag", [&] { Bytes b = good; b[0] = 'x'; return b; }(), true},
        {"missing FLAG", dataFile({}, treeWithFile({})), false},
        {"truncated", truncated, false},
        {"odd text length", odd, false},
        {"DSRC p past the parent's source", dataFile(flag(0), treeWithFile(dsrc(8, 2, text("x")))), false},
        {"DSRC n other than its size", dataFile(flag(0), treeWithFile(dsrc(7, 6, text("\\f")))), false},
        {"DSRC odd n", dataFile(flag(0), treeWithFile(dsrc(7, 3, Bytes{1, 2, 3}))), false},
        {"DATA of 3 GiB", hugeData, false},
    };
    // Must hold first: if the template itself did not load, the cases below would pass without
    // testing anything.
    ASSERT_TRUE(loadBytes(good)) << "the undamaged file reads";
    for (const Case& c : cases) {
        // A marker value, set again for each case so that an error left by the previous one cannot
        // be mistaken for this one's.
        ORBX_SetLastError(-56, nullptr);
        EXPECT_FALSE(loadBytes(c.file)) << c.what;
        if (c.formatError) {
            EXPECT_EQ(ORBX_GetLastError(), -56) << c.what;
        }
    }
}

TEST_F(ProjectFile, AFileHeldOpenWithoutReadSharingReportsTheSharingViolation)
{
    Ref<IProject> project = make("project.datadisc");
    const std::wstring saved = save(project.get(), L"held.vorprj");
    // A share mode of 0 keeps the reader from opening the file while this handle lives, even
    // though the file itself is sound.
    HANDLE h = CreateFileW(saved.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ORBX_SetLastError(-56, nullptr);
    EXPECT_FALSE(load(saved));
    EXPECT_EQ(ORBX_GetLastError(), -19);
    IProperties* props = ORBX_GetLastErrorProperties();
    ASSERT_TRUE(props);
    std::int32_t code = 0;
    EXPECT_TRUE(props->GetIntA("LASTERROR", &code));
    // The system's own error code is passed along beside the library's -19; 32 is Windows' sharing
    // violation. The file name is there under two keys.
    EXPECT_EQ(code, 32);
    EXPECT_TRUE(props->Has("FILENAME"));
    EXPECT_TRUE(props->Has("%_FILENAME%"));
    CloseHandle(h);
}

TEST_F(ProjectFile, ProbeTellsProjectFilesFromOthers)
{
    Ref<IProject> project = make("project.datadisc");
    EXPECT_TRUE(ProbeProjectFile(wstr(save(project.get(), L"probe.vorprj").c_str()).get()));
    writeAll(pathOf(L"empty.bin"), {});
    EXPECT_FALSE(ProbeProjectFile(wstr(pathOf(L"empty.bin").c_str()).get()));
    // A folder is a path that exists but has no bytes to look at, and it must be refused like an
    // empty file.
    EXPECT_FALSE(ProbeProjectFile(wstr(folder().c_str()).get()));
    Bytes disc = fileOf({});
    // Seven letters overwrite the tag's six and one of its zero bytes, so the file has the right
    // shape and length but the tag of a disc image.
    std::memcpy(disc.data(), "vordisc", 7);
    writeAll(pathOf(L"image.vordisc"), disc);
    EXPECT_FALSE(ProbeProjectFile(wstr(pathOf(L"image.vordisc").c_str()).get()));
    EXPECT_FALSE(ProbeProjectFile(wstr(pathOf(L"missing.vorprj").c_str()).get()));
}

TEST_F(ProjectFile, AFailedSaveLeavesTheEarlierFileAndNoTemporary)
{
    Ref<IProject> project = make("project.datadisc");
    const std::wstring target = save(project.get(), L"keep.vorprj");
    const Bytes before = readAll(target);
    // Changes the project so that a save which did go through would alter the bytes and fail the
    // comparison below.
    project->SetSubType(str("changed").get());
    // Held open without delete sharing, the target cannot be replaced.
    HANDLE h = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WriteProjectFile(wstr(target.c_str()).get(), project.get(), nullptr));
    CloseHandle(h);
    EXPECT_EQ(readAll(target), before);
    // The new content is first written beside the target under this name and takes its place at
    // the end. A failure at that last step must still clear it away.
    EXPECT_FALSE(exists(target + L".tmp"));

    // Here the failure comes at the start: the folder does not exist, so not even the temporary
    // file can be made.
    const std::wstring nowhere = pathOf(L"no\\such\\folder.vorprj");
    EXPECT_FALSE(WriteProjectFile(wstr(nowhere.c_str()).get(), project.get(), nullptr));
    EXPECT_FALSE(exists(nowhere + L".tmp"));
}

// Each folder nests two chunks deeper (its "fFDR" and "fKID"); 125 folders below the root are
// as deep as the file's chunks may go.
TEST_F(ProjectFile, ATreeDeeperThanTheFileCanNestFailsWithAMessageOfItsOwn)
{
    const auto nested = [this](int depth) {
        Ref<IProject> project = make("project.datadisc");
        Ref<IDataComponent> data = component<IDataComponent>(project.get(), "Data", iid::DataComponent);
        Ref<IDataComponentFolder> folder = Ref<IDataComponentFolder>::adopt(data->GetRootFolder());
        // Replacing the Ref lets go of the parent, which lives on in the project's tree. The loop
        // ends early if a folder cannot be made, and the check after it reports that.
        for (int i = 0; i < depth && folder; ++i)
            folder = Ref<IDataComponentFolder>::adopt(
                folder->CreateFolder(str("d").get(), str("d").get(), str("C:\\d").get()));
        EXPECT_TRUE(folder) << depth;
        return project;
    };
    // With 125 folders the chunks "fPRJ", "fCMP", "fKID" and the root's "fFDR" make 4 levels, the
    // folders 250, and "fNOD" with its "HEAD" in the deepest 2 more: 256. One more folder would
    // need 258.
    const std::wstring target = save(nested(125).get(), L"deep.vorprj");
    EXPECT_TRUE(load(target));
    const Bytes before = readAll(target);

    for (const int depth : {126, 400}) {
        // Cleared each time, so the code found below comes from this save and not from the depth
        // before.
        ORBX_SetLastError(0, nullptr);
        EXPECT_FALSE(WriteProjectFile(wstr(target.c_str()).get(), nested(depth).get(), nullptr)) << depth;
        EXPECT_EQ(ORBX_GetLastError(), MessageId::ProjectFoldersTooDeep) << depth;
        // The target still holds the tree of 125 folders, so the refusal comes before the earlier
        // file is replaced.
        EXPECT_EQ(readAll(target), before) << depth;
        EXPECT_FALSE(exists(target + L".tmp")) << depth;
    }
}

} // namespace
