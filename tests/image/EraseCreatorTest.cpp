// The erase creator and the creator registry: which targets and projects it takes, its one
// empty image, the message of a disc that cannot be erased, and how the registry asks its
// factories.
#include "ImageTestSupport.h"
#include "SlotCall.h"
#include "tests/support/DiscFakes.h"

#include "core/CInterface_Impl.h"
#include "core/CString_Impl.h"
#include "orbx/IString.h"
#include "orbx/OrbxExports.h"
#include "orbx/IAcceptableDiscTypes.h"
#include "image/CEraseDiscImageCreator.h"
#include "image/CreatorFactories.h"
#include "orbx/IDiscImageCreatorFactory.h"
#include "orbx/IMultiDiscImageCreatorFactory.h"
#include "orbx/ISessionedDiscImage.h"
#include "image/TDiscImageCreatorFactory.h"
#include "orbx/IProject.h"
#include "core/ProjectManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace orbx;
using orbxtest::DiscState;
using orbxtest::RecordingStatusDevice;
using orbxtest::typedDisc;

namespace {

// The refusal carries this one number twice: as the id of the message sent to the status device
// and as the last error, so the tests compare both against it.
constexpr std::int32_t kNotErasable = -81;

// A project of a given type id and nothing else.
class TypedProject final : public CInterface_Impl<IProject, iid::Project> {
public:
    // The text is copied into type_, so the caller's pointer need not outlive the constructor.
    explicit TypedProject(const char* type) : type_(type) {}
    IFactory* GetFactory() override { return nullptr; }
    // The type id goes out spelled just as the test gave it, with no case folding here, so the
    // letter-case test really does present two spellings to the creator.
    IString* GetType() override { return CString_Impl::fromNarrow(type_.c_str(), 0, 0xFFFFFFFFu); }
    IEnum* EnumComponents(IString*) override { return nullptr; }
    void SetSubType(IString*) override {}
    IString* GetSubType() override { return nullptr; }
    void AddListener(IProjectListener*) override {}
    void RemoveListener(IProjectListener*) override {}
    IProjectParams* GetParams() override { return nullptr; }
    IBLOBProperties* GetProperties() override { return nullptr; }
    // Only the low bit leads to deletion: flags 1 or 3 delete the object, while 0 or 2 leave it
    // untouched.
    void DeletingDestructor(std::uint32_t flags) override
    {
        if (flags & 1)
            delete this;
    }

private:
    std::string type_;
};

// The Ref takes over the new object's first reference. Used as a temporary, as in
// project("...").get(), it holds the project until the end of the full expression, which covers
// the call it is passed to.
Ref<IProject> project(const char* type) { return Ref<IProject>::adopt(new TypedProject(type)); }

// The creators ask the project family's manager for their texts and status device.
class EraseCreator : public ::testing::Test {
protected:
    // ProjectManager() yields an assignable slot shared by the whole process. A fixture that
    // overrides SetUp must call this one first, as CreatorRegistry does, or its creators would
    // find no manager.
    void SetUp() override { ProjectManager() = imagetest::manager().get(); }
    // Clearing the slot keeps one test's manager from being seen by the next.
    void TearDown() override { ProjectManager() = nullptr; }

    // The device may be null, and several tests pass none. Adopting takes over the reference that
    // create returns, so the creator goes away with the Ref.
    Ref<CEraseDiscImageCreator> make(IStatusDevice* sd)
    {
        return Ref<CEraseDiscImageCreator>::adopt(CEraseDiscImageCreator::create(sd));
    }
};

// One case for EraseTargets. The name becomes the suffix of the test's name, so it must be unique
// and hold nothing but letters, digits and underscores.
struct TargetRow {
    std::string name;
    DiscState disc;
    bool accepted;
};

// EraseCreator already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class EraseTargets : public EraseCreator, public ::testing::WithParamInterface<TargetRow> {};

// An accepted disc must leave no trace, neither a message nor an error. A refused one must leave
// exactly one message, and the last error must agree with its id.
TEST_P(EraseTargets, AreTheErasableDiscs)
{
    const TargetRow& row = GetParam();
    Ref<RecordingStatusDevice> sd = Ref<RecordingStatusDevice>::adopt(new RecordingStatusDevice);
    Ref<CEraseDiscImageCreator> creator = make(sd.get());
    ASSERT_TRUE(creator);
    // The last error outlives a single call, so it is zeroed here; otherwise the check for 0 on an
    // accepted disc could fail on a value left by an earlier test.
    ORBX_SetLastError(0, nullptr);
    Ref<ICDR> disc = typedDisc(row.disc);
    EXPECT_EQ(creator->CheckTarget(disc.get()), row.accepted);
    // Asked before the branch, so discs that CheckTarget refuses must answer true as well. It also
    // comes before the messages are counted, so NeedsErase may not send one of its own.
    EXPECT_TRUE(creator->NeedsErase(disc.get())) << "whatever the disc's state";
    if (row.accepted) {
        EXPECT_TRUE(sd->messages.empty());
        EXPECT_EQ(ORBX_GetLastError(), 0);
        return;
    }
    // An assertion, not an expectation, because the next line indexes the first message and must
    // not run on an empty list.
    ASSERT_EQ(sd->messages.size(), 1u);
    const orbxtest::ReceivedMessage& m = sd->messages[0];
    EXPECT_EQ(m.context1, 31);
    EXPECT_EQ(m.context2, 1);
    EXPECT_EQ(m.id, kNotErasable);
    // The disc type has to arrive in both forms the fake device records; for the BlankCdR row both
    // must be 1, for DvdRom both 3.
    EXPECT_EQ(m.placeholderDT, row.disc.type);
    EXPECT_EQ(m.bareDT, row.disc.type);
    EXPECT_EQ(ORBX_GetLastError(), kNotErasable);
}

// The three rows of type 2 differ only in their flags and are all accepted, while type 1 with both
// flags set is refused. Among these rows the disc type decides, not the state.
INSTANTIATE_TEST_SUITE_P(Rows, EraseTargets,
                         ::testing::Values(TargetRow{"BlankCdRw", {2, true, true}, true},
                                           TargetRow{"ClosedCdRw", {2, false, true}, true},
                                           TargetRow{"CdRwNeitherWritableNorBlank", {2, false, false}, true},
                                           TargetRow{"DvdPlusRw", {8, false, true}, true},
                                           TargetRow{"BlankCdR", {1, true, true}, false},
                                           TargetRow{"DvdRom", {3, false, false}, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(EraseCreator, AFilteredRefusalStillLeavesTheDiscTypeInTheLastError)
{
    Ref<RecordingStatusDevice> sd = Ref<RecordingStatusDevice>::adopt(new RecordingStatusDevice);
    // With the filter on, the device records nothing, so the last error is the only place left
    // where the caller can learn of the refusal.
    sd->filterAll = true;
    Ref<CEraseDiscImageCreator> creator = make(sd.get());
    Ref<ICDR> cdr = typedDisc({1, true, true});
    EXPECT_FALSE(creator->CheckTarget(cdr.get()));
    EXPECT_TRUE(sd->messages.empty());
    EXPECT_EQ(ORBX_GetLastError(), kNotErasable);
    Ref<IProperties> props = Ref<IProperties>::adopt(ORBX_GetLastErrorProperties());
    ASSERT_TRUE(props);
    // Starts at a value no row uses, so a GetIntA that reported success without writing could not
    // pass for type 1.
    std::int32_t dt = -1;
    EXPECT_TRUE(props->GetIntA("DT", &dt));
    EXPECT_EQ(dt, 1);
}

TEST_F(EraseCreator, HandsOutOneEmptyImageAndDescribesNothingToWrite)
{
    Ref<CEraseDiscImageCreator> creator = make(nullptr);
    ASSERT_TRUE(creator);
    Ref<IDiscImage> first = Ref<IDiscImage>::adopt(creator->CreateDiscImage());
    Ref<IDiscImage> second = Ref<IDiscImage>::adopt(creator->CreateDiscImage());
    ASSERT_TRUE(first);
    // Both references are still held here, so equal pointers mean one shared image and not an
    // address used again after a release.
    EXPECT_EQ(first.get(), second.get());
    Ref<ISessionedDiscImage> sessioned = queryAs<ISessionedDiscImage>(first.get(), iid::SessionedDiscImage);
    ASSERT_TRUE(sessioned);
    EXPECT_EQ(sessioned->GetSessionCount(), 0);
    EXPECT_EQ(creator->GetImageSizeInBlocks(), 0);
    EXPECT_EQ(creator->GetImageSizeInBytes(), 0);
    // Even a non-zero block count comes to 0 bytes, in line with the two sizes above.
    EXPECT_EQ(creator->BlocksToBytes(1000), 0);
    EXPECT_EQ(creator->GetImageKind(), 1);
    EXPECT_TRUE(creator->SetImageKind(1));
    EXPECT_FALSE(creator->SetImageKind(2));
    EXPECT_FALSE(creator->NeedsImageFile(nullptr));

    void* p = reinterpret_cast<void*>(1);
    EXPECT_TRUE(creator->QueryInterface(iid::DiscImageCreator, &p));
    // The successful query added a reference that must be given back. The variable keeps its old
    // non-null value, so the null check below proves that a failed query clears it.
    static_cast<IInterface*>(p)->Release();
    EXPECT_FALSE(creator->QueryInterface(iid::SourceDiscImageCreator, &p));
    EXPECT_EQ(p, nullptr);
}

TEST_F(EraseCreator, AcceptsTheEraseTypeInAnyLetterCase)
{
    Ref<CEraseDiscImageCreator> creator = make(nullptr);
    EXPECT_TRUE(creator->AcceptsProject(project("PROJECT.ERASEDISC").get()));
    EXPECT_TRUE(creator->AcceptsProject(project("project.erasedisc").get()));
    EXPECT_FALSE(creator->AcceptsProject(project("project.copydisc").get()));
    // A null project is refused, not dereferenced.
    EXPECT_FALSE(creator->AcceptsProject(nullptr));
}

TEST_F(EraseCreator, GivesCopiesOfItsAcceptableDiscTypes)
{
    Ref<CEraseDiscImageCreator> creator = make(nullptr);
    Ref<IAcceptableDiscTypes> a = Ref<IAcceptableDiscTypes>::adopt(creator->GetAcceptableDiscTypes());
    Ref<IAcceptableDiscTypes> b = Ref<IAcceptableDiscTypes>::adopt(creator->GetAcceptableDiscTypes());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    // Emptying one list is the probe: if it were shared, the second list and the creator itself
    // would refuse the disc below as well.
    a->RemoveAllMasks();
    Ref<ICDR> cdrw = typedDisc({2, true, true});
    EXPECT_FALSE(a->AcceptsDisc(cdrw.get(), nullptr));
    EXPECT_TRUE(b->AcceptsDisc(cdrw.get(), nullptr)) << "the copies are independent";
    EXPECT_TRUE(creator->CheckTarget(cdrw.get())) << "the creator's own list is untouched";
}

// A creator that counts its life and accepts the projects of one type id.
struct CountingCreatorLog {
    // Compared with released: equal counts mean that no creator was left alive.
    int made = 0;
    int released = 0;
    // One entry per question, in the order asked, refusals included.
    std::vector<std::string> askedBy;
};

// Shared by both CountingCreator instantiations and kept outside them, so the counts can still be
// read once the creators are gone. CreatorRegistry resets it before each test.
CountingCreatorLog gLog;

// The answer depends on Tag, not on the project's type id: 1 accepts any non-null project and 0
// refuses them all.
template <int Tag> class CountingCreator final : public CInterface_Impl<IDiscImageCreator, iid::DiscImageCreator> {
public:
    static CountingCreator* create(IStatusDevice*)
    {
        ++gLog.made;
        return new CountingCreator;
    }
    IOptionsFilterProviderAndListener* GetOptionsFilterProvider(ICDWriter*, std::int32_t) override { return nullptr; }
    IDiscImage* CreateDiscImage() override { return nullptr; }
    std::int64_t GetImageSizeInBlocks() override { return 0; }
    std::int64_t GetImageSizeInBytes() override { return 0; }
    std::int64_t BlocksToBytes(std::int64_t) override { return 0; }
    bool CheckTarget(ICDR*) override { return false; }
    IAcceptableDiscTypes* GetAcceptableDiscTypes() override { return nullptr; }
    bool NeedsImageFile(ICDR*) override { return false; }
    bool NeedsErase(ICDR*) override { return false; }
    bool SetProject(IProject* p) override
    {
        project = Ref<IProject>(p);
        return true;
    }
    // The question is logged before it is answered, so a refusal leaves its entry too.
    bool AcceptsProject(IProject* p) override
    {
        gLog.askedBy.push_back("creator " + std::to_string(Tag));
        return p && Tag == 1;
    }
    // Copies the Ref and detaches the copy, so the caller receives a reference of its own and the
    // member keeps its hold. Tests take the result with adopt.
    IProject* GetProject() override { return Ref<IProject>(project).detach(); }
    std::int32_t GetImageKind() override { return 1; }
    bool SetImageKind(std::int32_t) override { return false; }
    void SetStatusDevice(IStatusDevice*) override {}

    Ref<IProject> project;

private:
    // Being private, it keeps code outside the class from deleting a creator directly, so released
    // counts creators that ended through their references.
    ~CountingCreator() override { ++gLog.released; }
};

using Refuses = TDiscImageCreatorFactory<CountingCreator<0>>;
using Accepts = TDiscImageCreatorFactory<CountingCreator<1>>;

class CreatorRegistry : public EraseCreator {
protected:
    // The base call puts the manager in place before the registry is made. If the assertion fails,
    // GoogleTest skips the test body, so tests may use registry unchecked.
    void SetUp() override
    {
        EraseCreator::SetUp();
        gLog = {};
        registry = Ref<IMultiDiscImageCreatorFactory>::adopt(CreateMultiDiscImageCreatorFactory());
        ASSERT_TRUE(registry);
    }

    // New for each test, so added factories do not carry over. It is released with the fixture
    // object, after TearDown has cleared the manager.
    Ref<IMultiDiscImageCreatorFactory> registry;
};

TEST_F(CreatorRegistry, EmptyOrRefusingGivesNullAndEachRejectedCreatorIsReleased)
{
    Ref<IProject> p = project("project.datadisc");
    EXPECT_EQ(registry->Create(p.get(), nullptr), nullptr);

    Ref<IDiscImageCreatorFactory> refuses = Ref<IDiscImageCreatorFactory>::adopt(new Refuses);
    registry->AddFactory(refuses.get());
    registry->AddFactory(refuses.get());
    EXPECT_EQ(registry->Create(p.get(), nullptr), nullptr);
    EXPECT_EQ(gLog.askedBy, (std::vector<std::string>{"creator 0", "creator 0"})) << "a factory added twice is asked twice";
    EXPECT_EQ(gLog.made, 2);
    // Two made and two released: the registry, not the caller, lets go of a creator that refused.
    EXPECT_EQ(gLog.released, 2);
}

TEST_F(CreatorRegistry, TheFirstCreatorThatAcceptsWinsAndTheRestAreNotAsked)
{
    Ref<IDiscImageCreatorFactory> refuses = Ref<IDiscImageCreatorFactory>::adopt(new Refuses);
    Ref<IDiscImageCreatorFactory> accepts = Ref<IDiscImageCreatorFactory>::adopt(new Accepts);
    registry->AddFactory(refuses.get());
    // The accepting factory sits between two entries of the same refusing one, so a search that
    // went on too far would log a second "creator 0".
    registry->AddFactory(accepts.get());
    registry->AddFactory(refuses.get());
    Ref<IProject> p = project("project.anything");
    Ref<IDiscImageCreator> creator = Ref<IDiscImageCreator>::adopt(registry->Create(p.get(), nullptr));
    ASSERT_TRUE(creator);
    EXPECT_EQ(gLog.askedBy, (std::vector<std::string>{"creator 0", "creator 1"}));
    EXPECT_EQ(Ref<IProject>::adopt(creator->GetProject()).get(), p.get()) << "the factory hands it the project";

    // Removing takes the first entry only: the second refusing factory is still asked.
    registry->RemoveFactory(refuses.get());
    registry->RemoveFactory(accepts.get());
    // Only the questions are cleared; made and released keep counting from the first Create.
    gLog.askedBy.clear();
    EXPECT_EQ(registry->Create(p.get(), nullptr), nullptr);
    // Of refuses, accepts, refuses, the first removal leaves accepts, refuses and the second
    // leaves refuses. Had every matching entry gone, the log would be empty.
    EXPECT_EQ(gLog.askedBy, std::vector<std::string>{"creator 0"});
}

TEST_F(CreatorRegistry, AnEraseProjectGetsTheEraseCreator)
{
    Ref<IDiscImageCreatorFactory> erase = Ref<IDiscImageCreatorFactory>::adopt(CreateEraseDiscImageCreatorFactory());
    registry->AddFactory(erase.get());
    Ref<IProject> p = project("PROJECT.ERASEDISC");
    Ref<IDiscImageCreator> creator = Ref<IDiscImageCreator>::adopt(registry->Create(p.get(), nullptr));
    ASSERT_TRUE(creator);
    Ref<ICDR> cdrw = typedDisc({2, false, true});
    EXPECT_TRUE(creator->NeedsErase(cdrw.get()));
    EXPECT_EQ(Ref<IProject>::adopt(creator->GetProject()).get(), p.get());
    // The erase factory is still registered, so null here comes from the creator's refusal of the
    // type, not from an empty registry.
    EXPECT_EQ(registry->Create(project("project.copydisc").get(), nullptr), nullptr);

    void* face = nullptr;
    ASSERT_TRUE(registry->QueryInterface(iid::DiscImageCreatorFactory, &face));
    // The cast yields the registry's own base-class pointer, so the query must hand out that same
    // face. A registry can thus stand wherever a single factory is expected.
    EXPECT_EQ(face, static_cast<IDiscImageCreatorFactory*>(registry.get()));
    static_cast<IInterface*>(face)->Release();
}

} // namespace

namespace {

// The Wine half of image.EraseMessageXml: the message of a refused target as XML, kept for
// xmllint on Linux.
class EraseMessageXmlPair : public EraseCreator {};

TEST_F(EraseMessageXmlPair, WritesTheRefusal)
{
    Ref<CEraseDiscImageCreator> creator = make(nullptr);
    Ref<ICDR> cdr = typedDisc({1, true, true});
    // The refusal is what fills the last error and its properties, which are read next, so there
    // is no point in going on without it.
    ASSERT_FALSE(creator->CheckTarget(cdr.get()));
    Ref<IProperties> props = Ref<IProperties>::adopt(ORBX_GetLastErrorProperties());
    Ref<IString> xml = Ref<IString>::adopt(ORBX_GetXMLFromMessageID(ORBX_GetLastError(), props.get()));
    ASSERT_TRUE(xml);
    const char* path = std::getenv("ORBX_ERASE_MESSAGE_XML_OUT");
    // The variable is required: without it the test fails and is not skipped.
    ASSERT_NE(path, nullptr);
    // Wine by default maps the Unix root to drive Z:, so an absolute path such as /tmp/a.xml opens
    // as Z:/tmp/a.xml. Binary mode keeps line ends from being turned into CR LF.
    std::ofstream out(std::string("Z:") + path, std::ios::binary);
    out << xml->GetA();
}

} // namespace

namespace {

// A host reaches the creator and the registry by slot numbers.
TEST_F(CreatorRegistry, SlotsOfTheCreatorAndTheRegistryByIndex)
{
    Ref<IDiscImageCreatorFactory> erase = Ref<IDiscImageCreatorFactory>::adopt(CreateEraseDiscImageCreatorFactory());
    void* r = registry.get();
    // Slot numbers follow the order in which the interface declares its virtual methods, so
    // inserting or moving one shifts the later numbers and breaks hosts that call by index.
    imagetest::callSlot<void>(r, 4, static_cast<void*>(erase.get()));  // AddFactory
    Ref<IProject> p = project("project.erasedisc");
    // The result is a bare pointer with no Ref around it, so its reference does not end by itself
    // with the scope.
    void* creator = imagetest::callSlot<void*>(r, 3, static_cast<void*>(p.get()), static_cast<void*>(nullptr));
    ASSERT_NE(creator, nullptr);
    EXPECT_EQ(imagetest::callSlot<std::int64_t>(creator, 5), 0);                   // GetImageSizeInBlocks
    // The braces make the argument 64 bits wide; a plain 9 would be an int, which is not what
    // BlocksToBytes takes.
    EXPECT_EQ(imagetest::callSlot<std::int64_t>(creator, 7, std::int64_t{9}), 0);  // BlocksToBytes
    EXPECT_TRUE(imagetest::callSlot<bool>(creator, 11, static_cast<void*>(nullptr)));  // NeedsErase
    EXPECT_TRUE(imagetest::callSlot<bool>(creator, 13, static_cast<void*>(p.get())));  // AcceptsProject
    EXPECT_EQ(imagetest::callSlot<std::int32_t>(creator, 15), 1);                  // GetImageKind
    EXPECT_FALSE(imagetest::callSlot<bool>(creator, 16, std::int32_t{2}));         // SetImageKind
    imagetest::callSlot<std::int32_t>(creator, 1);
    imagetest::callSlot<void>(r, 5, static_cast<void*>(erase.get()));  // RemoveFactory
    // The erase factory was the only entry, so the project that found a creator above now finds
    // none.
    EXPECT_EQ(imagetest::callSlot<void*>(r, 3, static_cast<void*>(p.get()), static_cast<void*>(nullptr)), nullptr);
}

} // namespace
