// The data-disc image creator over a real data project and discs declared by what the
// creator asks of them: its faces and their tables, sizes and weak streams, the file-system
// combination a tree gets, file sizes, the selected settings, the images it makes, and
// sources that it continues or rewrites.
#include "ImageTestSupport.h"
#include "SlotCall.h"
#include "tests/support/DiscFakes.h"

#include "core/CEnumInterfaceCollHolder.h"
#include "core/CString_Impl.h"
#include "orbx/IEnum.h"
#include "orbx/IReadStreamCreator.h"
#include "orbx/IString.h"
#include "orbx/OrbxExports.h"
#include "disc/CQuickFilesystemInfo.h"
#include "orbx/DriveInfo.h"
#include "fs/CISOVolumeBuilder.h"
#include "orbx/IDataComponentNameConverter.h"
#include "orbx/IFilesystemDiscInfo.h"
#include "image/CISOMSImageCreator.h"
#include "orbx/DataDiscExports.h"
#include "orbx/IDiscImageCreatorFactory.h"
#include "orbx/IFragmentedDiscImage.h"
#include "orbx/ISessionData.h"
#include "orbx/ISessionedDiscImage.h"
#include "project/CDataDiscProject.h"
#include "orbx/IDataComponentFile.h"
#include "orbx/IDataComponentFolder.h"
#include "core/ProjectManager.h"
#include "stream/CReadStream2WeakReadStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace orbx;
using orbxtest::DiscState;
using orbxtest::RecordingStatusDevice;

namespace {

// The cast comes before the shift because shifting a 32-bit int by 32 is undefined. The value is
// 4294967296 bytes, the first size the tests treat as large; k4GiB - 1 still passes for ISO 9660
// with Joliet.
constexpr std::int64_t k4GiB = std::int64_t(1) << 32;
// The answer expected from ComputeFilesystemFlags when a project has no possible combination. It
// differs from 0, which is an accepted answer with no file system chosen, as in the row
// SecondaryWithA4GiBFileAddsNothing.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Callers mostly write str(x).get(). The temporary Ref lives until the end of that full
// expression, so the raw pointer serves for the call it is passed to and must not be kept in a
// variable.
Ref<IString> str(const char* s) { return Ref<IString>::adopt(imagetest::manager()->CreateString(s, -1)); }
// Takes over the reference it is given and releases it. Pass the result of a getter that hands its
// reference to the caller, not the get() of a Ref, which would then be released twice. A null
// pointer, or a string without narrow text, gives "(null)", so a failed comparison prints
// something readable.
std::string take(IString* s)
{
    // The text is copied before Release, because the pointer from GetA belongs to the string
    // object and may end with it.
    std::string t = s && s->GetA() ? s->GetA() : "(null)";
    if (s)
        s->Release();
    return t;
}

// The data of a file: that many zero bytes, attached to the file as its stream creator.
class ZeroBytes final : public CInterface_Impl<IReadStreamCreator, iid::ReadStreamCreator> {
public:
    explicit ZeroBytes(std::uint64_t size) : size_(size) {}
    IReadStream* CreateReadStream(IString*, IStatusDevice*) override
    {
        // Only the size is stored in this class, so a file declared with 4 GiB or more takes no
        // memory in the test.
        return imagetest::manager()->CreateNullStream(size_, nullptr);
    }
    IReadStream* CreateReadStreamFromLocator(IReadStreamLocator*, IStatusDevice*) override { return nullptr; }

private:
    std::uint64_t size_;
};

// A data project of the library whose files are zeros of a given size (never read here).
struct DataProject {
    // The three references are fetched from one another in turn: the project gives its data
    // component, and that gives its root folder. The tests change the tree and the file systems
    // through these same objects after a creator has been given the project.
    DataProject()
    {
        project = Ref<CDataDiscProject>::adopt(new CDataDiscProject(imagetest::manager().get(), nullptr, str("data").get()));
        component = Ref<IDataComponent>::adopt(project->GetDataComponent());
        root = Ref<IDataComponentFolder>::adopt(component->GetRootFolder());
    }
    // Replaces the whole selection instead of adding to it, so a test can move the same project
    // from a possible combination to an impossible one and back. Returns the project for chaining.
    DataProject& filesystems(std::initializer_list<const char*> names)
    {
        component->RemoveAllFilesystems();
        for (const char* n : names)
            component->AddFilesystem(str(n).get());
        return *this;
    }
    // Without a folder the file goes into the root. The size is given twice, to the stream creator
    // and to the file entry, and the two must agree. The return type is void because ASSERT_TRUE
    // needs it; a failure there leaves this helper but not the test that called it.
    void file(const char* name, std::int64_t size, IDataComponentFolder* in = nullptr)
    {
        Ref<IReadStreamCreator> zeros = Ref<IReadStreamCreator>::adopt(new ZeroBytes(std::uint64_t(size)));
        Ref<IDataComponentFile> f = Ref<IDataComponentFile>::adopt(
            (in ? in : root.get())->CreateFile(str(name).get(), str(name).get(), str("null:").get(), size, zeros.get()));
        ASSERT_TRUE(f) << name;
    }
    Ref<IDataComponentFolder> folder(const char* name)
    {
        return Ref<IDataComponentFolder>::adopt(root->CreateFolder(str(name).get(), str(name).get(), str("null:").get()));
    }
    // A null name passes null on, which the tests use for a project without a target. The
    // temporary string made in the conditional lives until the setter has returned.
    void target(const char* typeName)
    {
        Ref<IProjectParams> params = Ref<IProjectParams>::adopt(project->GetParams());
        params->SetDiscTypeName(typeName ? str(typeName).get() : nullptr);
    }
    // The tests write through the returned object and expect the creator to see the change, so it
    // has to be the project's own parameters and not a detached copy.
    Ref<IProjectParams> params() { return Ref<IProjectParams>::adopt(project->GetParams()); }

    // Members are destroyed in reverse order, so the root folder and the component are released
    // before the project they came from.
    Ref<CDataDiscProject> project;
    Ref<IDataComponent> component;
    Ref<IDataComponentFolder> root;
};

// What a disc tells of its file systems: their names and the areas they take.
class FilesystemInfo final : public CInterface_Impl<IFilesystemDiscInfo, iid::FilesystemDiscInfo> {
public:
    // Lengths are in blocks of 2,048 bytes, as the session starts expected below show. Starts and
    // ends are answered as 0, so an expectation can rest on the kind and length of an area but not
    // on its position.
    struct Area {
        std::uint32_t kind;
        std::uint64_t length;
    };
    FilesystemInfo(std::vector<std::string> names, std::vector<Area> areas) : names_(std::move(names)), areas_(std::move(areas)) {}
    std::uint32_t GetRegionCount() override { return std::uint32_t(areas_.size()); }
    std::uint64_t GetRegionStart(std::uint32_t) override { return 0; }
    std::uint64_t GetRegionEnd(std::uint32_t) override { return 0; }
    // The index is used unchecked, so callers must stay below GetRegionCount.
    std::uint64_t GetRegionLength(std::uint32_t i) override { return areas_[i].length; }
    std::uint32_t GetRegionKind(std::uint32_t i) override { return areas_[i].kind; }
    std::int32_t GetRecognitionRegion() override { return -1; }
    std::int32_t GetFirstAnchorRegion() override { return -1; }
    std::int32_t GetSecondAnchorRegion() override { return -1; }
    const std::uint8_t* GetRecognitionSequence() override { return nullptr; }
    std::int32_t GetRecognitionSequenceSize() override { return 0; }
    std::uint64_t GetMainSequenceLocation() override { return 0; }
    std::uint32_t GetUdfRevision() override { return 0; }
    IReadStream* GetDiscInfoFile() override { return nullptr; }
    std::uint64_t GetDiscInfoLocation() override { return 0; }
    IElToritoBootImage* GetBootImage() override { return nullptr; }
    std::uint64_t GetBootImageSector() override { return 0; }
    std::uint64_t GetBootImageSize() override { return 0; }
    // Builds new strings and a new enumerator for each call, so two callers do not share a
    // position in the list. Without names the enumerator is empty, not null.
    IEnum* GetFilesystemNames() override
    {
        std::vector<IInterface*> names;
        for (const std::string& n : names_)
            names.push_back(CString_Impl::fromNarrow(n.c_str(), 0, 0xFFFFFFFFu));
        return new CEnumInterfaceCollHolder<std::vector<IInterface*>>(std::move(names));
    }
    // Bit 0 of the flags asks for the object to be freed. With the bit clear nothing happens here.
    void DeletingDestructor(std::uint32_t flags) override
    {
        if (flags & 1)
            delete this;
    }

private:
    std::vector<std::string> names_;
    std::vector<Area> areas_;
};

// A drive at a host adapter, target and unit.
class AddressedDrive final : public orbxtest::CDWriterStub {
public:
    AddressedDrive(std::uint8_t ha, std::uint8_t target, std::uint8_t lun)
        : CDWriterStub(WriterCaps{}), ha_(ha), target_(target), lun_(lun) {}
    // The whole record is reset first, so fields other than the address hold their defaults and
    // not what the caller left in them. The address 1, 2, 0 is what later shows up in the locator
    // "mmcdisc:/1/2/0".
    bool GetDeviceInfo(DriveInfo* out) override
    {
        *out = DriveInfo{};
        out->hostAdapter = ha_;
        out->target = target_;
        out->lun = lun_;
        return true;
    }

private:
    std::uint8_t ha_, target_, lun_;
};

// A disc declared by what the creator asks of it.
struct DiscSpec {
    // The disc-type number. The helpers and rows below use 1 for a CD-R, 2 for a CD-RW and 8 for a
    // DVD+RW.
    std::int32_t type = 1;
    bool blank = false;
    bool writable = true;    // the disc-type object's state, and CanBeWritten unless finalised
    bool finalised = false;  // set to be closed after the next session
    bool empty = false;      // IsHeuristicallyBlank
    std::int64_t capacity = 359847;
    // Blocks still free. For an appendable disc the next session starts at capacity less free:
    // 359847 - 300000 gives block 59847.
    std::int64_t free = 0;
    std::int32_t sessions = 0;
    std::int32_t tracks = 0;
    bool udfOnCD = false;    // the quick detection found UDF
    bool analysed = false;   // the file-system analysis gives an answer: these names and areas
    // Names and areas count only while analysed is set. Set with an empty list it means an
    // analysis that found nothing, which is a different case from no analysis.
    std::vector<std::string> filesystems;
    std::vector<FilesystemInfo::Area> areas;
};

// Answers from its own copy of the specification, so changing a DiscSpec after the disc was made
// has no effect on the disc.
class SpecDisc final : public orbxtest::CDRStub {
public:
    SpecDisc(DiscSpec s, orbxtest::CDWriterStub* drive) : s_(std::move(s)), drive_(drive) {}
    // The caller receives a reference of its own, hence the AddRef before the face is handed out.
    // A disc made without a drive answers null.
    orbx::ICDReader_Internal* GetDrive() override
    {
        if (!drive_)
            return nullptr;
        drive_->AddRef();
        return drive_->internalFace();
    }
    // Kind 2 gives the disc-type object and kind 8 the file-system analysis. Other kinds, and kind
    // 8 on a disc that was not analysed, give null, which is how a test declares that the
    // information is unavailable.
    IInterface* GetDiscInfo(std::int32_t kind, std::int32_t n) override
    {
        if (kind == 2)
            return new orbxtest::DiscTypeFake(DiscState{s_.type, s_.blank, s_.writable});
        if (kind == 8 && s_.analysed)
            return static_cast<IFilesystemDiscInfo*>(new FilesystemInfo(s_.filesystems, s_.areas));
        return nullptr;
    }
    std::int32_t GetDiscType() override { return s_.type; }
    bool IsBlank() override { return s_.blank; }
    // A finalised disc says no here while its disc-type object still says writable. The two
    // answers have to differ for the row FinalisedCdRIsNotOpen to get -92 and not the -77 of a
    // disc that is not writable at all.
    bool CanBeWritten() override { return s_.writable && !s_.finalised; }
    // Asks the library by type number, so the fake cannot contradict the library about which types
    // can be erased.
    bool IsErasable() override { return ORBX_IsDiscTypeEraseable(s_.type); }
    bool IsHeuristicallyBlank() override { return s_.empty; }
    bool IsAttached() override { return true; }
    std::int32_t GetBlockingFactor() override { return 16; }
    std::int64_t GetWritableBlocks() override { return s_.free; }
    std::int64_t GetCapacity() override { return s_.capacity; }
    std::int64_t GetFreeBlocks() override { return s_.free; }
    std::int32_t GetSessionCount() override { return s_.sessions; }
    std::int32_t GetTrackCount() override { return s_.tracks; }
    // Identity is by object. Two discs made from the same specification count as different discs,
    // which the target check of the appendable CD-R relies on.
    bool IsSameDiscAs(ICDR* other) override { return other == this; }
    // Gives an empty enumerator when no UDF was declared, so the creator sees a detection that
    // found nothing and not one that failed.
    IEnum* EnumQuickFilesystemInfos() override
    {
        std::vector<IQuickFilesystemInfo*> found;
        if (s_.udfOnCD)
            found.push_back(new CQuickFilesystemInfo(quick_fs_kind::Udf, quick_fs_state::Present, 0, 0, false));
        return new CEnumInterfaceCollHolder<std::vector<IQuickFilesystemInfo*>>(std::move(found));
    }

private:
    DiscSpec s_;
    Ref<orbxtest::CDWriterStub> drive_;
};

// The drive is optional; it is needed where a test looks at the locator of the base disc.
Ref<ICDR> disc(DiscSpec s, orbxtest::CDWriterStub* drive = nullptr) { return Ref<ICDR>::adopt(new SpecDisc(std::move(s), drive)); }

// An appendable CD-R with two sessions.
DiscSpec appendableCdR()
{
    // Appendable here means not blank, still writable and with blocks left. Of 359847 blocks
    // 300000 are free, so 59847 are taken by the two sessions.
    DiscSpec s;
    s.type = 1;
    s.capacity = 359847;
    s.free = 300000;
    s.sessions = 2;
    s.tracks = 3;
    return s;
}

// A formatted DVD+RW holding UDF 1.02 and ISO 9660 level 1 over 1,000 blocks of structures
// and files (areas of kinds 0 and 4) and 50 of something else.
DiscSpec writtenDvdPlusRw(std::vector<std::string> filesystems = {"ISO9660-Level 1", "UDF 1.02"})
{
    DiscSpec s;
    s.type = 8;
    s.capacity = 2295104;
    // Free equals capacity, so capacity less free would put the next data at block 0. The expected
    // start can therefore come only from the areas: 600 + 400 = 1000 blocks, without the 50 of
    // kind 1.
    s.free = 2295104;
    s.sessions = 1;
    s.tracks = 1;
    s.analysed = true;
    s.filesystems = std::move(filesystems);
    s.areas = {{0, 600}, {1, 50}, {4, 400}};
    return s;
}

// A project of components other than "Data".
class NoDataProject final : public CInterface_Impl<IProject, iid::Project> {
public:
    IFactory* GetFactory() override { return nullptr; }
    IString* GetType() override { return CString_Impl::fromNarrow("project.erasedisc", 0, 0xFFFFFFFFu); }
    // Answers with an empty enumerator whatever component is asked for, so the factory meets a
    // real project that lacks a data component, separately from the null project tested beside it.
    IEnum* EnumComponents(IString*) override
    {
        return new CEnumInterfaceCollHolder<std::vector<IInterface*>>(std::vector<IInterface*>{});
    }
    void SetSubType(IString*) override {}
    IString* GetSubType() override { return nullptr; }
    void AddListener(IProjectListener*) override {}
    void RemoveListener(IProjectListener*) override {}
    IProjectParams* GetParams() override { return nullptr; }
    IBLOBProperties* GetProperties() override { return nullptr; }
    void DeletingDestructor(std::uint32_t flags) override
    {
        if (flags & 1)
            delete this;
    }
};

// Keeps a manager registered for the length of a test and gives the creators a status device that
// records what they send. GoogleTest makes a new fixture object for each test, so the list of
// messages starts empty.
class DataDiscCreator : public ::testing::Test {
protected:
    // The process's manager, made again when a test before this one tore it down.
    void SetUp() override
    {
        void* m = nullptr;
        ASSERT_TRUE(ORBX_CreateManager(iid::Manager, &m));
        manager = Ref<IManager>::adopt(static_cast<IManager*>(m));
        // ProjectManager() gives a reference to a slot that holds a raw pointer. The manager
        // member keeps the object alive while the slot points to it.
        ProjectManager() = manager.get();
    }
    // TearDown runs before the members of the fixture are destroyed, so the slot is cleared while
    // the manager still exists and does not keep a dangling pointer for the next test. A test may
    // have cleared it already.
    void TearDown() override { ProjectManager() = nullptr; }

    // The status device is passed at creation, and refusals are expected on this one even after
    // SetStatusDevice names another. The project may be null, which gives a creator without a
    // tree.
    Ref<CISOMSImageCreator> make(IProject* project)
    {
        return Ref<CISOMSImageCreator>::adopt(CISOMSImageCreator::create(imagetest::manager().get(), project, status.get()));
    }
    template <class T> Ref<T> face(CISOMSImageCreator* c, std::int32_t n)
    {
        void* out = nullptr;
        EXPECT_TRUE(c->QueryInterface(n, &out)) << n;
        return Ref<T>::adopt(static_cast<T*>(out));
    }

    Ref<IManager> manager;
    Ref<RecordingStatusDevice> status = Ref<RecordingStatusDevice>::adopt(new RecordingStatusDevice);
};

// ---- Faces ----

TEST_F(DataDiscCreator, FacesShareOneCountAndAnswerByTheirTables)
{
    Ref<CISOMSImageCreator> creator = make(nullptr);
    ASSERT_TRUE(creator);
    struct Row {
        std::int32_t number;
        // Rows with the same label must answer with the same pointer; rows with different labels
        // must not. The eight numbers thus make four pointers.
        const char* group;
    } rows[] = {{0, "main"},   {76, "main"},   {105, "main"},  {58, "listener"},
                {173, "streamed"}, {77, "multi"}, {78, "multi"}, {170, "multi"}};
    std::map<std::string, void*> pointers;
    for (const Row& r : rows) {
        void* out = nullptr;
        ASSERT_TRUE(creator->QueryInterface(r.number, &out)) << r.number;
        // emplace stores the pointer of the first row of a group and leaves it alone for later
        // rows, so number 0 sets the pointer for "main" and 76 and 105 are compared with it.
        auto [it, added] = pointers.emplace(r.group, out);
        EXPECT_EQ(it->second, out) << r.number << " answers with the pointer of its group";
        // Each reference is given back at once, so the count returns to the one held by creator.
        // The pointers kept in the map stay usable because creator lives until the end of the
        // test.
        static_cast<IInterface*>(out)->Release();
    }
    EXPECT_EQ(pointers.size(), 4u) << "four distinct faces";
    // Starts as a non-null value, so the next check proves that a refused query clears the output.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_FALSE(creator->QueryInterface(79, &none));
    EXPECT_EQ(none, nullptr);

    // AddRef through one face is seen through another.
    void* streamed = pointers["streamed"];
    // The reference held by creator plus this one makes 2. The release through another face on the
    // next line brings it back to 1, which shows a single shared count and leaves it balanced for
    // the rest of the test.
    EXPECT_EQ(imagetest::callSlot<std::int32_t>(streamed, 0), 2);
    EXPECT_EQ(imagetest::callSlot<std::int32_t>(pointers["multi"], 1), 1);

    // A few slots of each table, called by index.
    void* main = pointers["main"];
    // Three blocks of 2,048 bytes are 6,144. A wrong slot number would reach a different method,
    // so these simple answers fix the order of the table.
    EXPECT_EQ(imagetest::callSlot<std::int64_t>(main, 7, std::int64_t(3)), 6144);  // BlocksToBytes
    EXPECT_EQ(imagetest::callSlot<std::int64_t>(main, 6), 0);                       // GetImageSizeInBytes
    EXPECT_EQ(imagetest::callSlot<std::int32_t>(main, 15), 0);                      // GetImageKind
    EXPECT_EQ(imagetest::callSlot<std::int32_t>(main, 18, static_cast<void*>(nullptr), std::int64_t(100)), 0);
    EXPECT_EQ(imagetest::callSlot<std::int32_t>(streamed, 19), 0);                  // GetStreamCount
    void* multi = pointers["multi"];
    EXPECT_EQ(imagetest::callSlot<std::int64_t>(multi, 23), 0);                     // GetSessionStartInBytes
    EXPECT_EQ(imagetest::callSlot<std::int64_t>(multi, 24), -1);                    // GetFreeSpaceInBytes
    EXPECT_FALSE(imagetest::callSlot<bool>(multi, 28));                             // GetOverwrite
    // The multisession face's second table is the data-disc creator's.
    void* dataPart = static_cast<void**>(multi) + 1;
    EXPECT_EQ(imagetest::callSlot<std::int64_t>(dataPart, 7, std::int64_t(2)), 4096);
    EXPECT_TRUE(imagetest::callSlot<bool>(dataPart, 27));                          // StartsFreshDisc
}

TEST_F(DataDiscCreator, TheFactoryKeepsOnlyCreatorsOfDataProjects)
{
    Ref<IDiscImageCreatorFactory> factory = Ref<IDiscImageCreatorFactory>::adopt(ORBX_CreateMSISODiscImageCreatorFactory());
    ASSERT_TRUE(factory);
    Ref<IProject> erase = Ref<IProject>::adopt(new NoDataProject);
    // Create returns null both for a project without a data component and for no project at all,
    // so callers must check the result.
    EXPECT_EQ(factory->Create(erase.get(), nullptr), nullptr);
    EXPECT_EQ(factory->Create(nullptr, nullptr), nullptr);

    DataProject data;
    data.filesystems({"ISO9660"});
    Ref<IDiscImageCreator> creator = Ref<IDiscImageCreator>::adopt(factory->Create(data.project.get(), nullptr));
    ASSERT_TRUE(creator);
    EXPECT_EQ(Ref<IProject>::adopt(creator->GetProject()).get(), static_cast<IProject*>(data.project.get()));
    // The project is changed in place while the creator made above still holds it. Two ISO 9660
    // levels exclude each other, so a new creator is refused.
    data.filesystems({"ISO9660-Level 1", "ISO9660-Level 2"});
    EXPECT_EQ(factory->Create(data.project.get(), nullptr), nullptr) << "no possible combination";

    ProjectManager() = nullptr;
    // The selection goes back to one that worked above, so the null result can be put down to the
    // cleared manager slot and not to the file systems.
    data.filesystems({"ISO9660"});
    EXPECT_EQ(factory->Create(data.project.get(), nullptr), nullptr) << "no manager stored";
}

// ---- Sizes, room and weak streams ----

TEST_F(DataDiscCreator, SizesFollowTheTreeAndNothingIsKnownWithoutAProject)
{
    Ref<CISOMSImageCreator> creator = make(nullptr);
    // Without a project there is no volume: sizes are 0, while free space and growth answer -1 for
    // unknown. BlocksToBytes is plain arithmetic and works regardless.
    EXPECT_EQ(creator->GetImageSizeInBytes(), 0);
    EXPECT_EQ(creator->GetImageSizeInBlocks(), 0);
    EXPECT_EQ(creator->BlocksToBytes(3), 6144);
    EXPECT_EQ(creator->GetFreeSpaceInBytes(), -1);
    EXPECT_EQ(creator->EstimateGrowth(1, 1), -1);
    EXPECT_EQ(creator->GetFreeSpace(0, 0, 1000), 1000 * 2048) << "nothing to subtract without a volume";

    DataProject data;
    data.filesystems({"ISO9660", "Joliet"});
    ASSERT_TRUE(creator->SetProject(data.project.get()));
    const std::int64_t empty = creator->GetImageSizeInBytes();
    // Even an empty tree takes more than 150 blocks, or 307,200 bytes, for the structures of the
    // volume, and the size is a whole number of blocks.
    EXPECT_GT(empty, 150 * 2048);
    EXPECT_EQ(empty % 2048, 0);
    EXPECT_EQ(creator->GetImageSizeInBlocks(), empty / 2048);
    // A negative count is refused with -1, whereas zero additions are a valid question with the
    // answer 0.
    EXPECT_EQ(creator->EstimateGrowth(-1, 0), -1);
    EXPECT_EQ(creator->EstimateGrowth(0, -1), -1);
    EXPECT_EQ(creator->EstimateGrowth(0, 0), 0);
    EXPECT_GT(creator->EstimateGrowth(50, 5), 0);
    // The image size is taken off the room given: 1000 blocks are 2,048,000 bytes, so with an
    // empty volume of more than 307,200 bytes less than 1,740,800 is left.
    EXPECT_EQ(creator->GetFreeSpace(0, 0, 1000), 1000 * 2048 - empty);

    // The file is added after SetProject, so the creator has to notice changes to the tree. Its
    // data take 5,120 blocks; the comparison allows more, because the entry for the file may need
    // room too.
    data.file("data.bin", 10 * 1024 * 1024);
    EXPECT_GE(creator->GetImageSizeInBytes() - empty, 10 * 1024 * 1024) << "the volume follows the tree";
    Ref<IAcceptableDiscTypes> targets = Ref<IAcceptableDiscTypes>::adopt(creator->GetAcceptableDiscTypes());
    ASSERT_TRUE(targets);
}

TEST_F(DataDiscCreator, WeakStreamsAreCountedAndRemovedByTheirWeakFace)
{
    Ref<CISOMSImageCreator> creator = make(nullptr);
    const std::vector<unsigned char> bytes(5000, 7);
    Ref<IReadStream> plain = Ref<IReadStream>::adopt(
        imagetest::manager()->CreateBufferReadStream(bytes.data(), std::uint32_t(bytes.size()), nullptr));
    // Both wrappers stand over the same plain stream, so what tells them apart in the list is the
    // weak object and not the data.
    Ref<IWeakReadStream> weak = Ref<IWeakReadStream>::adopt(new CReadStream2WeakReadStream(plain.get(), kAllWeakCapabilities));
    Ref<IWeakReadStream> other = Ref<IWeakReadStream>::adopt(new CReadStream2WeakReadStream(plain.get(), kAllWeakCapabilities));

    EXPECT_EQ(creator->AddStream(weak.get(), 0.25), 0);
    EXPECT_EQ(creator->AddStream(other.get(), 0.5), 1);
    // Adding the same stream again gives it a further entry with its own index. Both entries go at
    // once when the stream is removed below.
    EXPECT_EQ(creator->AddStream(weak.get(), 0.25), 2);
    EXPECT_EQ(creator->AddStream(plain.get(), 1.0), 3) << "not checked when added";
    EXPECT_EQ(creator->AddStream(nullptr, 1.0), -1);
    ASSERT_EQ(creator->GetStreamCount(), 4);
    EXPECT_DOUBLE_EQ(creator->GetStreamWeight(1), 0.5);
    EXPECT_EQ(Ref<IInterface>::adopt(creator->GetStream(1)).get(), static_cast<IInterface*>(other.get()));

    // The locator carries the address of the weak face, so the expected text is formatted from the
    // IWeakReadStream pointer and not from another face of the object. The longest 64-bit address
    // still fits well within 48 characters.
    char expected[48];
    std::snprintf(expected, sizeof expected, "weakreadstream:%p", static_cast<void*>(weak.get()));
    EXPECT_EQ(take(creator->GetStreamLocator(2)), expected);
    EXPECT_EQ(creator->GetStreamLocator(3), nullptr) << "a stream without the weak face has no locator";

    // The plain stream is in the list at index 3, yet nothing goes: entries are matched by their
    // weak face, and it has none. RemoveStreamAt is the way to remove such an entry.
    creator->RemoveStream(plain.get());
    EXPECT_EQ(creator->GetStreamCount(), 4) << "an object without the weak face removes nothing";
    creator->RemoveStream(weak.get());
    // Indices 0 and 2 were the same stream, so four entries become two and the rest close up: the
    // other weak stream moves from 1 to 0 and the plain one from 3 to 1.
    ASSERT_EQ(creator->GetStreamCount(), 2);
    EXPECT_EQ(Ref<IInterface>::adopt(creator->GetStream(0)).get(), static_cast<IInterface*>(other.get()));
    creator->RemoveStreamAt(0);
    EXPECT_EQ(creator->GetStreamCount(), 1);
}

// ---- File-system choice ----

struct FlagsRow {
    // Becomes part of the test's name, so it must be unique among the rows and hold only
    // characters GoogleTest allows there, which excludes spaces and dots.
    const char* name;
    std::vector<const char*> filesystems;
    std::int64_t largest;      // the largest file of the tree
    const char* target;        // the parameters' disc-type name
    // The expected combination, or kNone where the project must be refused.
    std::uint32_t flags;
};

// WithParamInterface adds the row to a fixture that is already a test class. TestWithParam would
// bring in a second Test base.
class DataDiscFlags : public DataDiscCreator, public ::testing::WithParamInterface<FlagsRow> {};

TEST_P(DataDiscFlags, AreThoseTheTreeAndTargetAllow)
{
    const FlagsRow& row = GetParam();
    DataProject data;
    // The names are added in a loop because a braced list for the filesystems helper cannot be
    // made from a vector.
    data.component->RemoveAllFilesystems();
    for (const char* n : row.filesystems)
        data.component->AddFilesystem(str(n).get());
    data.target(row.target);
    // The large file lies below the root, so the search for large files must go into subfolders to
    // get these rows right.
    Ref<IDataComponentFolder> deep = data.folder("deep");
    data.file("small.txt", 100);
    data.file("large.bin", row.largest, deep.get());

    Ref<CISOMSImageCreator> creator = make(nullptr);
    // Asked before SetProject, so the answer must come from the project passed in. It has to agree
    // with the flags and with the name converter below: all three say no together.
    EXPECT_EQ(creator->AcceptsProject(data.project.get()), row.flags != kNone);
    // Setting the project succeeds even for rows without a combination. The refusal shows in the
    // flags and in the missing converter.
    ASSERT_TRUE(creator->SetProject(data.project.get()));
    // The limit itself counts as large: 4294967296 bytes do, 4294967295 do not.
    EXPECT_EQ(creator->GetBuilder()->HasLargeFiles(), row.largest >= k4GiB);
    EXPECT_EQ(creator->ComputeFilesystemFlags(), row.flags) << std::hex << creator->ComputeFilesystemFlags();
    Ref<IDataComponentNameConverter> converter = Ref<IDataComponentNameConverter>::adopt(creator->CreateNameConverter());
    EXPECT_EQ(bool(converter), row.flags != kNone);
}

// The values combine by bits. ISO 9660 with Joliet gives 0x19 and UDF alone 0x80, so all three
// give 0x19 | 0x80 = 0x99, and the secondary choice added to UDF reaches the same 0x99. A 4 GiB
// file rules out naming ISO 9660 or Joliet outright, but the appropriate choices give way instead:
// on a CD the primary one moves from 0x01 to 0x80, and the secondary one adds nothing and leaves
// 0. Two levels or two revisions exclude each other even when one is the selected default.
INSTANTIATE_TEST_SUITE_P(
    Rows, DataDiscFlags,
    ::testing::Values(
        FlagsRow{"IsoAndJolietWithA4GiBFile", {"ISO9660", "Joliet"}, k4GiB, nullptr, kNone},
        FlagsRow{"UdfAndJolietWithA4GiBFile", {"UDF", "Joliet"}, k4GiB, nullptr, kNone},
        FlagsRow{"UdfAloneWithA4GiBFile", {"UDF"}, k4GiB, nullptr, 0x80},
        FlagsRow{"JustBelow4GiB", {"ISO9660", "Joliet"}, k4GiB - 1, nullptr, 0x19},
        FlagsRow{"AllThreeGeneric", {"ISO9660", "Joliet", "UDF"}, 100, nullptr, 0x99},
        FlagsRow{"PrimaryOnADvd", {"DiscTypeAppropriate.Primary"}, 100, "DVD+R", 0x80},
        FlagsRow{"PrimaryOnACd", {"DiscTypeAppropriate.Primary"}, 100, "CD-R", 0x01},
        FlagsRow{"PrimaryWithoutTarget", {"DiscTypeAppropriate.Primary"}, 100, nullptr, 0x80},
        FlagsRow{"PrimaryOnACdWithA4GiBFile", {"DiscTypeAppropriate.Primary"}, k4GiB, "CD-R", 0x80},
        FlagsRow{"SecondaryAddsIsoAndJoliet", {"UDF", "DiscTypeAppropriate.Secondary"}, 100, nullptr, 0x99},
        FlagsRow{"SecondaryWithA4GiBFileAddsNothing", {"DiscTypeAppropriate.Secondary"}, k4GiB, nullptr, 0},
        FlagsRow{"TwoIsoLevels", {"ISO9660-Level 1", "ISO9660-Level 2"}, 100, nullptr, kNone},
        FlagsRow{"ALevelAndTheSelectedLevel", {"ISO9660-Level 2", "ISO9660"}, 100, nullptr, kNone},
        FlagsRow{"TwoRevisions", {"UDF 2.01", "UDF"}, 100, nullptr, kNone},
        FlagsRow{"NamesIgnoreLetterCase", {"romeo", "joliet", "udf 2.60"}, 100, nullptr, 0x101C},
        FlagsRow{"AnUnknownName", {"ISO9660", "FAT"}, 100, nullptr, kNone}),
    [](const auto& info) { return info.param.name; });

TEST_F(DataDiscCreator, APrimaryChoiceOnACdFollowsTheUdfOfTheSource)
{
    DataProject data;
    data.filesystems({"DiscTypeAppropriate.Primary"});
    data.target("CD-R");
    Ref<CISOMSImageCreator> creator = make(data.project.get());
    DiscSpec withUdf = appendableCdR();
    withUdf.udfOnCD = true;
    // The target stays "CD-R" throughout, so the change from 0x80 here to 0x01 with the second
    // source comes from the UDF on the disc alone. Replacing the source must make the creator
    // decide again.
    ASSERT_TRUE(creator->SetSource(disc(withUdf).get()));
    EXPECT_EQ(creator->ComputeFilesystemFlags(), 0x80u);
    ASSERT_TRUE(creator->SetSource(disc(appendableCdR()).get()));
    EXPECT_EQ(creator->ComputeFilesystemFlags(), 0x01u);
}

TEST_F(DataDiscCreator, FileSizesAreCheckedAgainstTheFileSystemsOfTheProject)
{
    Ref<CISOMSImageCreator> creator = make(nullptr);
    // The 4 GiB limit applies even without a project; it is lifted further down once the project
    // holds UDF alone.
    EXPECT_EQ(creator->CheckFileSize(str("null:").get(), 100), 0);
    EXPECT_EQ(creator->CheckFileSize(str("null:").get(), k4GiB), -86) << "without a project";

    DataProject data;
    data.filesystems({"ISO9660", "Joliet"});
    creator->SetProject(data.project.get());
    EXPECT_EQ(creator->CheckFileSize(str("null:").get(), k4GiB - 1), 0);
    EXPECT_EQ(creator->CheckFileSize(str("null:").get(), k4GiB), -86);
    // The project is changed after it was set, so the check has to use the project's present file
    // systems and not a list remembered from SetProject.
    data.filesystems({"UDF"});
    EXPECT_EQ(creator->CheckFileSize(str("null:").get(), 5 * k4GiB), 0);

    // The size of -1 is read from the source.
    imagetest::TempDir dir;
    const auto path = dir.write("five.bin", {1, 2, 3, 4, 5});
    Ref<IString> url = Ref<IString>::adopt(imagetest::manager()->PathToFileUrl(
        Ref<IString>::adopt(imagetest::manager()->CreateStringW(path.wstring().c_str(), -1)).get()));
    EXPECT_EQ(creator->CheckFileSize(url.get(), -1), 0);
    // Clears the last error, so the comparison below cannot be met by a code left over from an
    // earlier call.
    ORBX_SetLastError(0, nullptr);
    const std::int32_t missing = creator->CheckFileSize(str("file:///Z:/no/such/file.bin").get(), -1);
    EXPECT_LT(missing, 0) << "a source that does not open gives its error";
    EXPECT_EQ(missing, ORBX_GetLastError());
    EXPECT_TRUE(status->messages.empty()) << "nothing is sent";
}

TEST_F(DataDiscCreator, SettingsAreTakenOnlyWhenTheProjectStillHasACombination)
{
    Ref<IUDFSettings> udf250;
    {
        // The library call fills a raw pointer that carries a reference. The inner block keeps
        // that pointer from being used once the Ref has adopted it.
        IUDFSettings* made = nullptr;
        ASSERT_TRUE(ORBX_Project_CreateUDFSettings(&made));
        udf250 = Ref<IUDFSettings>::adopt(made);
        ASSERT_TRUE(udf250->SetRevision(0x250));
    }
    Ref<CISOMSImageCreator> creator = make(nullptr);
    EXPECT_FALSE(creator->SetUDFSettings(udf250.get())) << "no project";
    EXPECT_EQ(take(Ref<IUDFSettings>::adopt(creator->GetUDFSettings())->GetName()), "UDF 1.02");

    DataProject data;
    data.filesystems({"UDF", "ISO9660"});
    creator->SetProject(data.project.get());
    ASSERT_TRUE(creator->SetUDFSettings(udf250.get()));
    // The selected revision changes the bit: UDF 2.50 gives 0x800 where UDF 1.02 gave 0x80, and
    // 0x800 | 0x01 for ISO 9660 is 0x801.
    EXPECT_EQ(creator->ComputeFilesystemFlags(), 0x801u);
    Ref<IUDFSettings> handed = Ref<IUDFSettings>::adopt(creator->GetUDFSettings());
    EXPECT_NE(handed.get(), udf250.get()) << "a copy";
    EXPECT_EQ(take(handed->GetName()), "UDF 2.50");
    // The default does not follow the selection, so it can still be used to return to the initial
    // settings.
    EXPECT_EQ(take(Ref<IUDFSettings>::adopt(creator->GetDefaultUDFSettings())->GetName()), "UDF 1.02");

    // A 4 GiB file leaves the ISO name without any combination: the selection stays.
    DataProject big;
    big.filesystems({"ISO9660"});
    big.file("huge.bin", k4GiB);
    creator->SetProject(big.project.get());
    IISO9660Settings* level2 = nullptr;
    ASSERT_TRUE(ORBX_Project_CreateISO9660Settings(&level2));
    Ref<IISO9660Settings> iso = Ref<IISO9660Settings>::adopt(level2);
    iso->SetLevel(1);
    EXPECT_FALSE(creator->SetISO9660Settings(iso.get()));
    EXPECT_EQ(take(Ref<IISO9660Settings>::adopt(creator->GetISO9660Settings())->GetName()), "ISO9660-Level 1");
}

// ---- Images ----

std::uint64_t sessionBlocks(ISessionedDiscImage* image)
{
    // Looks at the first session only. Missing session data or a missing stream count as 0 blocks,
    // so the helper can be used without checks before it.
    Ref<ISessionData> data = Ref<ISessionData>::adopt(image->GetSessionData(0));
    Ref<IBlockReadStream> stream = Ref<IBlockReadStream>::adopt(data ? data->GetStream() : nullptr);
    return stream ? stream->GetBlockCount() : 0;
}

TEST_F(DataDiscCreator, OneImageIsHeldUntilTheImageModeContradictsIt)
{
    Ref<CISOMSImageCreator> creator = make(nullptr);
    EXPECT_EQ(creator->CreateDiscImage(), nullptr) << "no volume without a project";

    DataProject data;
    data.filesystems({"ISO9660", "Joliet"});
    data.file("a.bin", 3 * 1024 * 1024);
    creator->SetProject(data.project.get());
    // The image mode is read from the project's parameters when an image is made: mode 1 gives an
    // image whose flag is true, mode 0 one whose flag is false.
    data.params()->SetImageMode(1);
    Ref<IDiscImage> first = Ref<IDiscImage>::adopt(creator->CreateDiscImage());
    ASSERT_TRUE(first);
    // The same object is returned with a reference of its own for the caller, hence the second
    // adopt.
    Ref<IDiscImage> again = Ref<IDiscImage>::adopt(creator->CreateDiscImage());
    EXPECT_EQ(first.get(), again.get());
    Ref<ISessionedDiscImage> sessioned = queryAs<ISessionedDiscImage>(first.get(), iid::SessionedDiscImage);
    ASSERT_TRUE(sessioned) << "no source, stream or controller: one session";
    EXPECT_TRUE(sessioned->GetImageFlag());

    data.params()->SetImageMode(1);
    EXPECT_EQ(Ref<IDiscImage>::adopt(creator->CreateDiscImage()).get(), first.get()) << "the flag still fits";
    // The held image was made with its flag true, which mode 0 contradicts, so the next call has
    // to make a new image.
    data.params()->SetImageMode(0);
    Ref<IDiscImage> open = Ref<IDiscImage>::adopt(creator->CreateDiscImage());
    ASSERT_TRUE(open);
    // The first image is still held here, so its address cannot have been reused and different
    // pointers do mean different images.
    EXPECT_NE(open.get(), first.get());
    Ref<ISessionedDiscImage> reopened = queryAs<ISessionedDiscImage>(open.get(), iid::SessionedDiscImage);
    ASSERT_TRUE(reopened);
    EXPECT_FALSE(reopened->GetImageFlag());
    EXPECT_EQ(sessionBlocks(reopened.get()), sessionBlocks(sessioned.get())) << "the new volume holds the whole tree";
}

TEST_F(DataDiscCreator, OneWeakStreamMakesTheImageFragmented)
{
    DataProject data;
    data.filesystems({"ISO9660"});
    data.file("a.txt", 100);
    Ref<CISOMSImageCreator> creator = make(data.project.get());
    const std::vector<unsigned char> bytes(3000, 9);
    Ref<IReadStream> plain = Ref<IReadStream>::adopt(
        imagetest::manager()->CreateBufferReadStream(bytes.data(), std::uint32_t(bytes.size()), nullptr));
    Ref<IWeakReadStream> weak = Ref<IWeakReadStream>::adopt(new CReadStream2WeakReadStream(plain.get(), kAllWeakCapabilities));
    // One weak stream is enough to change the kind of the image: it answers as fragmented and no
    // longer as sessioned. The stream must be added before the image is made, since a held image
    // is returned again.
    creator->AddStream(weak.get(), 1.0);
    Ref<IDiscImage> image = Ref<IDiscImage>::adopt(creator->CreateDiscImage());
    ASSERT_TRUE(image);
    EXPECT_TRUE(queryAs<IFragmentedDiscImage>(image.get(), iid::FragmentedDiscImage));
    EXPECT_FALSE(queryAs<ISessionedDiscImage>(image.get(), iid::SessionedDiscImage));
    EXPECT_EQ(Ref<IDiscImage>::adopt(creator->CreateDiscImage()).get(), image.get());
    // The volume passes to the image, so the creator's own size drops to 0 until the tree changes.
    // Ask for the size before making the image.
    EXPECT_EQ(creator->GetImageSizeInBytes(), 0) << "the image took the volume";
    // The next change of the tree starts a new volume for the next image.
    data.file("b.txt", 100);
    EXPECT_GT(creator->GetImageSizeInBytes(), 0);
}

// ---- Sources ----

TEST_F(DataDiscCreator, ABlankOverwritableSourceGivesASessionedImageAtZero)
{
    DataProject data;
    data.filesystems({"UDF"});
    data.file("a.txt", 100);
    Ref<CISOMSImageCreator> creator = make(data.project.get());
    DiscSpec blank;
    blank.type = 8;
    blank.blank = true;
    blank.empty = true;
    blank.capacity = 2295104;
    blank.free = 2295104;
    // Together with the empty list of names this is a disc that was examined and holds no file
    // system, so there is nothing to continue and the image starts at 0.
    blank.analysed = true;  // and finds nothing
    Ref<ICDR> source = disc(blank);
    ASSERT_TRUE(creator->SetSource(source.get()));
    EXPECT_EQ(creator->GetSessionStartInBytes(), 0);
    EXPECT_TRUE(creator->StartsFreshDisc());
    // 150 blocks are held back from the capacity: 2295104 - 150 = 2294954 blocks, or 4,700,065,792
    // bytes.
    EXPECT_EQ(creator->GetFreeSpaceInBytes(), (2295104 - 150) * std::int64_t(2048));
    Ref<IDiscImage> image = Ref<IDiscImage>::adopt(creator->CreateDiscImage());
    ASSERT_TRUE(image);
    EXPECT_TRUE(queryAs<ISessionedDiscImage>(image.get(), iid::SessionedDiscImage));
    EXPECT_TRUE(creator->IsSourceDisc(source.get()));
    EXPECT_TRUE(creator->CheckTarget(source.get())) << "the source itself";
}

TEST_F(DataDiscCreator, AnAppendableCdRIsContinuedAfterItsSessions)
{
    DataProject data;
    data.filesystems({"ISO9660", "Joliet"});
    Ref<CISOMSImageCreator> creator = make(data.project.get());
    Ref<AddressedDrive> drive = Ref<AddressedDrive>::adopt(new AddressedDrive(1, 2, 0));
    Ref<ICDR> source = disc(appendableCdR(), drive.get());
    ASSERT_TRUE(creator->CheckSource(source.get()));
    ASSERT_TRUE(creator->SetSource(source.get()));
    // The new session starts after the blocks already taken: 59847 blocks, or 122,566,656 bytes.
    EXPECT_EQ(creator->GetSessionStartInBytes(), (359847 - 300000) * std::int64_t(2048));
    EXPECT_FALSE(creator->StartsFreshDisc());
    // The locator is made from the address the drive reports, which is why this test gives its
    // disc a drive.
    EXPECT_EQ(take(creator->GetBuilder()->GetBaseDiscLocator()), "mmcdisc:/1/2/0");
    // The pointer is not adopted, so the parameters stay with the creator. Fetch them again after
    // changing the source or the overwrite setting, as the DVD+RW test does.
    const BuildParameters* p = creator->GetBuildParameters();
    ASSERT_TRUE(p);
    // The existing counts are those of the disc, and continuing it adds one session with one
    // track.
    EXPECT_EQ(p->existingSessions, 2);
    EXPECT_EQ(p->newSessions, 1);
    EXPECT_EQ(p->existingTracks, 3);
    EXPECT_EQ(p->newTracks, 1);
    EXPECT_TRUE(p->preferOpen);
    EXPECT_EQ(p->trackKind, TrackKind::Mode1);
    EXPECT_TRUE(p->formattingAllowed);
    EXPECT_FALSE(p->formattingRequired);

    // Another disc as target: only the source will do. The refusal goes to the device the
    // creator was made with, whatever device was set later.
    Ref<RecordingStatusDevice> later = Ref<RecordingStatusDevice>::adopt(new RecordingStatusDevice);
    creator->SetStatusDevice(later.get());
    // Drops earlier messages, so the count of one below belongs to this check alone.
    status->messages.clear();
    // Has the same specification as the source but is another object, so the refusal depends on
    // identity and not on properties.
    Ref<ICDR> other = disc(appendableCdR());
    EXPECT_FALSE(creator->CheckTarget(other.get()));
    ASSERT_EQ(status->messages.size(), 1u);
    EXPECT_EQ(status->messages[0].context1, 29);
    EXPECT_EQ(status->messages[0].id, -84);
    EXPECT_EQ(status->messages[0].placeholderDT, -99) << "no properties";
    EXPECT_EQ(ORBX_GetLastError(), -84);
    EXPECT_TRUE(later->messages.empty());
    EXPECT_TRUE(creator->CheckTarget(source.get()));

    // Back to no source: the default target rules, no locator, start 0.
    ASSERT_TRUE(creator->SetSource(nullptr));
    EXPECT_EQ(creator->GetBuilder()->GetBaseDiscLocator(), nullptr);
    EXPECT_EQ(creator->GetSessionStartInBytes(), 0);
    // The remaining defaults describe a writable CD-R. Without a source a blank disc is accepted
    // as target, while the appendable one, which only a source could justify, is refused.
    DiscSpec blankCdR;
    blankCdR.blank = true;
    EXPECT_TRUE(creator->CheckTarget(disc(blankCdR).get()));
    EXPECT_FALSE(creator->CheckTarget(other.get())) << "an appendable disc without a source";
}

TEST_F(DataDiscCreator, ADiscIdThatTheSourceDoesNotCarryDropsTheSource)
{
    DataProject data;
    data.filesystems({"ISO9660"});
    Ref<CISOMSImageCreator> creator = make(data.project.get());
    ASSERT_TRUE(creator->SetSource(disc(appendableCdR()).get()));
    // The identifier is set after the source was accepted, so the creator has to compare the two
    // again by the time the source is asked for.
    data.params()->SetDiscId(str("another disc").get());
    EXPECT_EQ(Ref<ICDR>::adopt(creator->GetSource()).get(), nullptr);
    // With the id set, a disc that does not carry it is refused as the source.
    status->messages.clear();
    EXPECT_FALSE(creator->CheckSource(disc(appendableCdR()).get()));
    ASSERT_EQ(status->messages.size(), 1u);
    // Context 28 marks a source refused for its identifier. A refused target reports 29 with the
    // same message -84, and a source refused for its kind or file systems reports 30.
    EXPECT_EQ(status->messages[0].context1, 28);
    EXPECT_EQ(status->messages[0].id, -84);
    EXPECT_EQ(status->messages[0].placeholderDT, -99);
}

TEST_F(DataDiscCreator, OverwritingAWrittenDvdPlusRwLetsItsFileSystemsGo)
{
    DataProject data;
    data.filesystems({"DiscTypeAppropriate.Primary"});
    Ref<CISOMSImageCreator> creator = make(data.project.get());
    Ref<ICDR> source = disc(writtenDvdPlusRw());
    ASSERT_TRUE(creator->SetSource(source.get()));
    EXPECT_EQ(creator->GetSessionStartInBytes(), 1000 * 2048) << "the areas of kinds 0 and 4";
    const BuildParameters* p = creator->GetBuildParameters();
    // Continuing this disc extends the session it has, so no session or track is added, unlike the
    // CD-R, where each grows by one.
    EXPECT_EQ(p->existingSessions, 1);
    EXPECT_EQ(p->newSessions, 0);
    EXPECT_EQ(p->newTracks, 0);
    EXPECT_FALSE(p->formattingAllowed);
    EXPECT_TRUE(p->formattingRequired);

    creator->SetOverwrite(true);
    EXPECT_EQ(creator->GetSessionStartInBytes(), 0);
    // Fetched again because SetOverwrite changes the parameters. Overwriting counts the old
    // session as gone and a new one as added, and swaps the two formatting answers: allowed and no
    // longer required.
    p = creator->GetBuildParameters();
    EXPECT_EQ(p->existingSessions, 0);
    EXPECT_EQ(p->newSessions, 1);
    EXPECT_TRUE(p->formattingAllowed);
    EXPECT_FALSE(p->formattingRequired);
    EXPECT_TRUE(creator->StartsFreshDisc());

    // The setting can be taken back: the source is kept while it is overwritten, so the start
    // returns to 1000 blocks.
    creator->SetOverwrite(false);
    EXPECT_EQ(creator->GetSessionStartInBytes(), 1000 * 2048);
    EXPECT_TRUE(creator->GetBuildParameters()->formattingRequired);
}

TEST_F(DataDiscCreator, ASourceWithoutTheSelectedSettingsSetsThemBack)
{
    DataProject data;
    data.filesystems({"DiscTypeAppropriate.Primary"});
    Ref<CISOMSImageCreator> creator = make(data.project.get());
    IUDFSettings* made = nullptr;
    ASSERT_TRUE(ORBX_Project_CreateUDFSettings(&made));
    Ref<IUDFSettings> udf250 = Ref<IUDFSettings>::adopt(made);
    udf250->SetRevision(0x250);
    ASSERT_TRUE(creator->SetUDFSettings(udf250.get()));
    // With the primary choice the selected revision decides the flag, so UDF 2.50 gives 0x800
    // before there is a source.
    ASSERT_EQ(creator->ComputeFilesystemFlags(), 0x800u);

    // The disc holds UDF 1.02 only, which 2.50 cannot continue. The selection goes back to 1.02,
    // and the flag with it from 0x800 to 0x80.
    ASSERT_TRUE(creator->SetSource(disc(writtenDvdPlusRw({"UDF 1.02"})).get()));
    EXPECT_EQ(take(Ref<IUDFSettings>::adopt(creator->GetUDFSettings())->GetName()), "UDF 1.02");
    EXPECT_EQ(creator->ComputeFilesystemFlags(), 0x80u);

    // A selection that still fits stays, and a null source leaves it alone.
    ASSERT_TRUE(creator->SetSource(nullptr));
    // Selected again because the source above had set it back, and removing a source does not
    // restore an earlier selection.
    ASSERT_TRUE(creator->SetUDFSettings(udf250.get()));
    // This disc has no file-system analysis and so names no revision that contradicts the
    // selection.
    ASSERT_TRUE(creator->SetSource(disc(appendableCdR()).get()));
    EXPECT_EQ(take(Ref<IUDFSettings>::adopt(creator->GetUDFSettings())->GetName()), "UDF 2.50");
    ASSERT_TRUE(creator->SetSource(nullptr));
    EXPECT_EQ(take(Ref<IUDFSettings>::adopt(creator->GetUDFSettings())->GetName()), "UDF 2.50");
}

struct SourceRow {
    const char* name;
    DiscSpec disc;
    std::vector<const char*> filesystems;
    std::int32_t message;  // 0: accepted
};

// Names make the disc an analysed one; without them the analysis gives no answer, which is the
// case that ends in -85 for a DVD+RW. The area is of interest only to analysed discs.
DiscSpec spec(std::int32_t type, bool writable, std::vector<std::string> filesystems = {})
{
    DiscSpec s;
    s.type = type;
    s.writable = writable;
    s.filesystems = std::move(filesystems);
    s.analysed = !s.filesystems.empty();
    s.areas = {{0, 100}};
    return s;
}

// Works on a copy, so a specification can be wrapped inside a row without changing the original.
DiscSpec finalised(DiscSpec s)
{
    s.finalised = true;
    return s;
}

class DataDiscSources : public DataDiscCreator, public ::testing::WithParamInterface<SourceRow> {};

TEST_P(DataDiscSources, AreCheckedByTheirKindAndFileSystems)
{
    const SourceRow& row = GetParam();
    DataProject data;
    data.component->RemoveAllFilesystems();
    for (const char* n : row.filesystems)
        data.component->AddFilesystem(str(n).get());
    Ref<CISOMSImageCreator> creator = make(data.project.get());
    ORBX_SetLastError(0, nullptr);
    // Held in a variable because the same disc is offered twice, first to CheckSource and then to
    // SetSource.
    Ref<ICDR> d = disc(row.disc);
    EXPECT_EQ(creator->CheckSource(d.get()), row.message == 0);
    if (row.message == 0) {
        EXPECT_TRUE(status->messages.empty());
        // An accepted source ends the test here; the checks below apply to refusals alone.
        return;
    }
    ASSERT_EQ(status->messages.size(), 1u);
    EXPECT_EQ(status->messages[0].context1, 30);
    EXPECT_EQ(status->messages[0].context2, 1);
    EXPECT_EQ(status->messages[0].id, row.message);
    EXPECT_EQ(status->messages[0].placeholderDT, row.disc.type);
    EXPECT_EQ(status->messages[0].bareDT, row.disc.type);
    // The code is both sent to the status device and stored as the last error, so callers without
    // a device can still learn the reason.
    EXPECT_EQ(ORBX_GetLastError(), row.message);
    // SetSource applies the same rules as CheckSource, and a refused disc leaves the creator
    // without a source.
    EXPECT_FALSE(creator->SetSource(d.get()));
    EXPECT_EQ(Ref<ICDR>::adopt(creator->GetSource()).get(), nullptr);
}

// The checks can be told apart by their codes: -77 for a disc that is not writable, -92 for one
// that is closed, -83 for an unsupported type, -85 for a missing analysis and -76 for a file
// system the disc lacks. A CD-R passes without an analysis, a DVD+RW does not. On the DVD+RW each
// named file system must be present, Joliet as well as the ISO level, while the primary choice
// accepts the UDF it finds.
INSTANTIATE_TEST_SUITE_P(
    Rows, DataDiscSources,
    ::testing::Values(
        SourceRow{"AppendableCdR", spec(1, true), {"ISO9660"}, 0},
        SourceRow{"ClosedCdRIsNotWritable", spec(1, false), {"ISO9660"}, -77},
        SourceRow{"FinalisedCdRIsNotOpen", finalised(spec(1, true)), {"ISO9660"}, -92},
        SourceRow{"DvdRomIsNotWritable", spec(3, false), {"ISO9660"}, -77},
        SourceRow{"UnknownTypeIsNotSupported", spec(12, false), {"ISO9660"}, -83},
        SourceRow{"DvdPlusRwWithoutAnalysis", spec(8, true), {"ISO9660"}, -85},
        SourceRow{"DvdPlusRwWithoutTheIsoLevel", spec(8, true, {"UDF 1.02"}), {"ISO9660"}, -76},
        SourceRow{"DvdPlusRwAndPrimary", spec(8, true, {"UDF 1.02"}), {"DiscTypeAppropriate.Primary"}, 0},
        SourceRow{"DvdPlusRwWithTheIsoLevel", spec(8, true, {"ISO9660-Level 1", "Joliet"}), {"ISO9660", "Joliet"}, 0},
        SourceRow{"DvdPlusRwWithoutJoliet", spec(8, true, {"ISO9660-Level 1"}), {"ISO9660", "Joliet"}, -76}),
    [](const auto& info) { return info.param.name; });

TEST_F(DataDiscCreator, DiscsAreErasedWhenTheyHoldSomethingAndAreNotWrittenInPlace)
{
    Ref<CISOMSImageCreator> creator = make(nullptr);
    struct Row {
        DiscSpec disc;
        bool erase;
    } rows[] = {
        {spec(2, false), true},   // a written CD-RW
        {spec(1, false), false},  // CD-R: not erasable
        {spec(8, true), false},   // DVD+RW: written in place
    };
    // Differs from the first row in being blank and writable, and a blank disc has nothing to
    // erase.
    DiscSpec blankRw = spec(2, true);
    blankRw.blank = true;
    EXPECT_FALSE(creator->NeedsErase(disc(blankRw).get()));
    for (const Row& r : rows)
        EXPECT_EQ(creator->NeedsErase(disc(r.disc).get()), r.erase) << r.disc.type;

    // With a source the answer is whether it is overwritten.
    DataProject data;
    data.filesystems({"ISO9660"});
    creator->SetProject(data.project.get());
    // The same layout as the appendable CD-R but of an erasable type. Continuing it must keep its
    // sessions, so it needs no erasing until overwriting is switched on.
    DiscSpec appendableRw = appendableCdR();
    appendableRw.type = 2;
    Ref<ICDR> rw = disc(appendableRw);
    ASSERT_TRUE(creator->SetSource(rw.get()));
    EXPECT_FALSE(creator->NeedsErase(rw.get()));
    creator->SetOverwrite(true);
    EXPECT_TRUE(creator->NeedsErase(rw.get()));

    // An image file is needed only for a streamed image onto a disc that is not written in place.
    EXPECT_FALSE(creator->NeedsImageFile(rw.get()));
}

} // namespace
