// The factory registry: ids matched with a-z folded, the first registration of an id
// winning, Remove by id, and the references each step takes and gives back.
#include "ProjectTestSupport.h"

#include "orbx/IDataProject.h"
#include "project/ProjectFactories.h"

#include <gtest/gtest.h>

using namespace projecttest;
using orbx::Ref;

namespace {

// A factory of the test's: counted, with a chosen type id, making counted objects.
class TestFactory final : public orbx::IFactory {
public:
    explicit TestFactory(const wchar_t* typeId) : typeId_(wstr(typeId)) {}
    std::int32_t AddRef() override { return ++count; }
    // Only the number goes down: the object lives on the test's stack, so reaching zero frees
    // nothing, and the count can still be read after the registry has let go.
    std::int32_t Release() override { return --count; }
    bool QueryInterface(std::int32_t, void** out) override
    {
        *out = nullptr;
        return false;
    }
    orbx::IInterface* Create() override
    {
        ++created;
        // The caller owns this reference and gives it back through adopt; the product itself is a
        // member and is the same object on each call.
        product.AddRef();
        return &product;
    }
    orbx::IString* GetName() override { return nullptr; }
    orbx::IString* GetType() override
    {
        // The returned id carries a reference for the caller, so a registry that asks for the id
        // and then refuses the factory must release it. idHeldByOthers shows whether it did.
        typeId_->AddRef();
        return typeId_.get();
    }
    void DeletingDestructor(std::uint32_t) override {}

    // References of the id beyond the factory's own.
    int idHeldByOthers() const
    {
        // The count is read by raising it and taking what Release reports. With one outside holder
        // it goes 2, 3, 2, and less the factory's own reference that leaves 1.
        typeId_->AddRef();
        return typeId_->Release() - 1;
    }

    // Starts at 1 for the test's own reference, so 2 means that one other holder exists.
    std::int32_t count = 1;
    int created = 0;
    FakeProject product;

private:
    Ref<orbx::IString> typeId_;
};

Ref<orbx::IMultiFactory> registry() { return adopt(orbx::CreateMultiFactory()); }

TEST(MultiFactory, TypeIdsMatchWithOnlyAToZFolded)
{
    auto multi = registry();
    auto data = adopt(orbx::CreateDataDiscProjectFactory(manager()));
    multi->Add(data.get());
    struct Case {
        const wchar_t* id;
        bool found;
    };
    // Capitals match in any mix. A '-' in place of '.', an id one character short or long, a
    // letter outside A-Z and an empty id must all miss.
    const Case cases[] = {
        {L"project.datadisc", true},  {L"PROJECT.DATADISC", true}, {L"Project.DataDisc", true},
        {L"project-datadisc", false}, {L"project.datadis", false}, {L"project.datadiscs", false},
        {L"project.d\u00c4tadisc", false}, {L"", false},
    };
    for (const Case& c : cases) {
        auto made = adopt(multi->Create(wstr(c.id).get()));
        EXPECT_EQ(static_cast<bool>(made), c.found);
    }
    EXPECT_EQ(multi->Create(nullptr), nullptr);
}

TEST(MultiFactory, KeysAroundTheFoldedLettersStayApart)
{
    // '_' (0x5F) lies between 'Z' and 'a', U+00FF and U+FF21 above them: each is a key of
    // its own, and only "xa" is found in capitals.
    auto multi = registry();
    TestFactory under(L"x_"), letter(L"xa"), high(L"x\u00ff"), wide(L"x\uff21");
    for (TestFactory* f : {&under, &letter, &high, &wide})
        multi->Add(f);
    // Each factory has its own reference plus the registry's, 4 times 2. An id wrongly taken for a
    // duplicate would be refused and bring the sum to 7.
    EXPECT_EQ(under.count + letter.count + high.count + wide.count, 8);
    for (const wchar_t* id : {L"x_", L"XA", L"xA", L"x\u00ff"})
        EXPECT_TRUE(adopt(multi->Create(wstr(id).get())));
    // U+00DF is U+00FF less 0x20, the same distance as from 'a' to 'A'. A fold that reached past
    // a-z would therefore find the factory under U+00FF here.
    EXPECT_FALSE(adopt(multi->Create(wstr(L"x\u00df").get())));
    // Four lookups succeeded: one for "x_", two for "xa" and one for U+00FF. The factory under
    // U+FF21 was registered but never asked for.
    EXPECT_EQ(under.created + letter.created + high.created + wide.created, 4);
    EXPECT_EQ(letter.created, 2);
}

TEST(MultiFactory, FirstRegistrationWinsAndRefusedAddGivesTheIdBack)
{
    auto multi = registry();
    auto data = adopt(orbx::CreateDataDiscProjectFactory(manager()));
    auto dataEx = adopt(orbx::CreateDataDiscExProjectFactory(manager()));
    multi->Add(data.get());
    multi->Add(dataEx.get());
    auto project = adopt(static_cast<orbx::IProject*>(multi->Create(str("project.datadisc").get())));
    ASSERT_TRUE(project);
    // Two signs tell which factory answered: the project names its maker, and its parameters are
    // not fixed.
    EXPECT_EQ(adopt(project->GetFactory()).get(), data.get());
    auto params = adopt(project->GetParams());
    EXPECT_FALSE(params->IsImageModeFixed()) << "a data-ex project would have fixed parameters";

    // The two ids differ only in case, so the second Add meets a key that is already taken.
    TestFactory first(L"kind.one"), second(L"KIND.ONE");
    multi->Add(&first);
    EXPECT_EQ(first.count, 2);
    // The registry holds on to the id as well as to the factory.
    EXPECT_EQ(first.idHeldByOthers(), 1);
    multi->Add(&second);
    EXPECT_EQ(second.count, 1);
    EXPECT_EQ(second.idHeldByOthers(), 0);
    // This drops the test's reference to the registry, which must then give back both the factory
    // and its id.
    multi.reset();
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(first.idHeldByOthers(), 0);
}

TEST(MultiFactory, UnknownIdIsNullAndCanBeAddedLater)
{
    auto multi = registry();
    TestFactory late(L"project.late");
    // A failed lookup must leave nothing behind under the id that would make the later Add look
    // like a duplicate.
    EXPECT_EQ(multi->Create(str("project.late").get()), nullptr);
    multi->Add(&late);
    auto made = adopt(multi->Create(str("Project.Late").get()));
    EXPECT_EQ(made.get(), static_cast<orbx::IInterface*>(&late.product));
}

TEST(MultiFactory, RemoveTakesOutWhateverIsRegisteredUnderTheId)
{
    auto multi = registry();
    TestFactory registered(L"kind.two"), other(L"Kind.Two"), stranger(L"kind.three");
    multi->Add(&registered);
    // No entry has this id, so the call changes nothing and the registered factory keeps its count
    // of 2.
    multi->Remove(&stranger);
    EXPECT_EQ(registered.count, 2);
    // This factory was never added. Its id matches after folding, so the entry of the other
    // factory goes, and that one loses the reference.
    multi->Remove(&other);
    EXPECT_EQ(registered.count, 1);
    EXPECT_EQ(registered.idHeldByOthers(), 0);
    EXPECT_EQ(other.idHeldByOthers(), 0) << "Remove gives back the id it asked for";
    EXPECT_EQ(multi->Create(str("kind.two").get()), nullptr);
    multi->Add(&other);
    // The id is free again after Remove, so this Add is accepted and takes a reference.
    EXPECT_EQ(other.count, 2);
}

TEST(MultiFactory, DataExFactoryFlags)
{
    auto factory = adopt(orbx::CreateDataDiscExProjectFactory(manager()));
    using CreateWithFlags = orbx::IDataProject* (__attribute__((thiscall)) *)(void*, std::int32_t);
    // Takes the eighth entry of the object's virtual table and calls it with the object as
    // explicit first argument. The compiler checks neither slot nor signature, so a change in the
    // order of the virtual methods would call something else.
    auto call = reinterpret_cast<CreateWithFlags>((*reinterpret_cast<void***>(factory.get()))[7]);
    struct Case {
        std::int32_t flags;
        bool fixed;
        std::vector<std::string> order;   // children "b" then "a" added
    };
    // Bit 1 of the value fixes the image mode and bit 2 leaves "b" ahead of "a", as they were
    // added. The bits are independent: 3 does both, 0 neither.
    const Case cases[] = {
        {0, false, {"a", "b"}}, {1, true, {"a", "b"}}, {2, false, {"b", "a"}}, {3, true, {"b", "a"}},
    };
    for (const Case& c : cases) {
        auto project = adopt(call(factory.get(), c.flags));
        ASSERT_TRUE(project) << c.flags;
        auto params = adopt(project->GetParams());
        EXPECT_EQ(params->IsImageModeFixed(), c.fixed) << c.flags;
        EXPECT_EQ(params->GetImageMode(), c.fixed ? 1 : 0) << c.flags;
        auto data = adopt(project->GetDataComponent());
        auto root = adopt(data->GetRootFolder());
        addFolder(root.get(), "b");
        addFolder(root.get(), "a");
        EXPECT_EQ(childNames(root.get()), c.order) << c.flags;
    }
    // Create uses both flags.
    auto project = adopt(static_cast<orbx::IDataProject*>(static_cast<void*>(factory->Create())));
    auto params = adopt(project->GetParams());
    EXPECT_TRUE(params->IsImageModeFixed());
    auto root = adopt(adopt(project->GetDataComponent())->GetRootFolder());
    addFolder(root.get(), "b");
    addFolder(root.get(), "a");
    EXPECT_EQ(childNames(root.get()), (std::vector<std::string>{"b", "a"}));
}

} // namespace
