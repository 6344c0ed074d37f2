// Acceptable disc types: the tests of a bare type name and of discs in virtual drives against
// the masks, the same-disc mode, and the list's copies, capacities and getters.
#include "VirtualDriveAt.h"

#include "orbx/IEnum.h"
#include "orbx/IString.h"
#include "disc/AcceptableDiscTypes.h"
#include "orbx/IAcceptableDiscTypes.h"
#include "orbx/IDiscTypeMask.h"
#include "core/ProjectManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using orbx::IAcceptableDiscTypes;
using orbx::IDiscTypeMask;
using orbx::Ref;

// One set of AddMask arguments. A null name and a -1 ask nothing of the disc; a minimum of 0 does
// count as a requirement.
struct MaskSpec {
    const char* type;
    const char* category;
    std::int32_t blank, writable, erasable;
    std::int64_t minimum;
};

// Builds a list whose masks stand in the order given. The Ref takes over the reference that the
// creator hands out, so the list goes away with the last Ref to it.
Ref<IAcceptableDiscTypes> listOf(std::initializer_list<MaskSpec> masks)
{
    auto list = Ref<IAcceptableDiscTypes>::adopt(orbx::CreateAcceptableDiscTypes());
    for (const MaskSpec& m : masks)
        list->AddMask(m.type, m.category, m.blank, m.writable, m.erasable, m.minimum);
    return list;
}

// A null text gives a null Ref, which lets a table row pass a missing type name through the same
// call as the others.
Ref<orbx::IString> name(const char* text)
{
    if (!text)
        return nullptr;
    return Ref<orbx::IString>::adopt(disctest::manager()->CreateString(text, -1));
}

// Walks the enumerator and adopts each mask it hands out, so the vector holds its own references
// and its masks can outlive the list. A null enumerator gives an empty vector.
std::vector<Ref<IDiscTypeMask>> masksOf(IAcceptableDiscTypes* list)
{
    std::vector<Ref<IDiscTypeMask>> all;
    auto e = Ref<orbx::IEnum>::adopt(list->EnumMasks());
    while (e && e->HasMore())
        all.push_back(Ref<IDiscTypeMask>::adopt(static_cast<IDiscTypeMask*>(e->Next(orbx::iid::DiscTypeMask))));
    return all;
}

// Tells a mask without a type name (nullopt) from one with a name. The text is copied before the
// string's reference is given back.
std::optional<std::string> typeNameOf(IDiscTypeMask* mask)
{
    orbx::IString* s = nullptr;
    if (!mask->GetTypeName(&s))
        return std::nullopt;
    std::string t = s->GetA();
    s->Release();
    return t;
}

// The odd start value of -7 would show up in a comparison if the getter reported success without
// writing a number.
std::optional<std::int64_t> minimumOf(IDiscTypeMask* mask)
{
    std::int64_t v = -7;
    if (!mask->GetMinimumCapacity(&v))
        return std::nullopt;
    return v;
}

// Puts each row to the list and to its single mask; both must answer alike, because a list of one
// mask has nothing to add to that mask's verdict.
TEST(AcceptableDiscTypes, BareTypeNamesAgainstOneMask)
{
    const std::int64_t cdrMax = ORBX_GetMaximumDiscCapacity(1, -1);
    // The rows around the limit need a real capacity. With -1, for example, the row that uses
    // cdrMax would turn into a mask without a capacity requirement and prove nothing.
    ASSERT_GT(cdrMax, 0);
    struct {
        MaskSpec mask;
        const char* type;
        bool blank;
        bool accepted;
    } rows[] = {
        // A category mask asks the type's own rules and the blank state.
        {{nullptr, "CD", 1, 1, -1, -1}, "CD-R", true, true},
        {{nullptr, "CD", 1, 1, -1, -1}, "CD-RW", true, true},
        {{nullptr, "CD", 1, 1, -1, -1}, "DVD-R", true, false},
        {{nullptr, "CD", 1, 1, -1, -1}, "CD-R", false, false},
        {{nullptr, "CD", 1, 1, -1, -1}, "CD-ROM", true, false},
        {{nullptr, "cd", -1, -1, 0, -1}, "CD-R", false, true},
        {{nullptr, "CD", -1, -1, 0, -1}, "CD-RW", false, false},
        // A type name decides with the blank state alone, ignoring case.
        {{"CD-RW", nullptr, 0, -1, -1, -1}, "cd-rw", false, true},
        {{"CD-RW", nullptr, 0, -1, -1, -1}, "CD-RW", true, false},
        {{"CD-RW", nullptr, 0, -1, -1, -1}, "CD-R", false, false},
        {{"CD-R", "DVD", 1, 0, 1, -1}, "CD-R", true, true},
        {{"CD-R", nullptr, -1, -1, -1, -1}, nullptr, true, false},
        // The type's writable and erasable rules know only 1 and 0.
        {{nullptr, nullptr, -1, 2, -1, -1}, "CD-R", true, false},
        // The capacity rule comes first: 0 is a requirement that an unwritable type meets.
        {{nullptr, nullptr, -1, -1, -1, 0}, "CD-ROM", false, true},
        {{nullptr, nullptr, -1, -1, -1, 1}, "CD-ROM", false, false},
        {{"CD-ROM", nullptr, -1, -1, -1, 1}, "CD-ROM", false, false},
        {{nullptr, nullptr, -1, -1, -1, cdrMax}, "CD-R", true, true},
        {{nullptr, nullptr, -1, -1, -1, cdrMax + 1}, "CD-R", true, false},
        {{"CD-R", nullptr, -1, -1, -1, cdrMax + 1}, "CD-R", true, false},
    };
    for (const auto& r : rows) {
        auto list = listOf({r.mask});
        // The label stands in for null names with a dash or the word null, because a std::string
        // cannot be built from a null pointer.
        const std::string what = std::string(r.mask.type ? r.mask.type : "-") + "/" +
                                 (r.mask.category ? r.mask.category : "-") + " vs " + (r.type ? r.type : "null") +
                                 (r.blank ? " blank" : "");
        EXPECT_EQ(list->AcceptsDiscType(name(r.type).get(), r.blank), r.accepted) << what;
        // The temporary vector lives until the end of the full expression, which keeps the mask
        // alive during the call.
        EXPECT_EQ(masksOf(list.get()).at(0)->MatchesDiscType(name(r.type).get(), r.blank), r.accepted) << what;
    }
}

// The masks are alternatives: one match is enough, so a list without masks has nothing that could
// accept.
TEST(AcceptableDiscTypes, AnyMatchingMaskAcceptsAndAnEmptyListNothing)
{
    auto empty = listOf({});
    EXPECT_FALSE(empty->AcceptsDiscType(name("CD-R").get(), true));
    EXPECT_TRUE(masksOf(empty.get()).empty());

    // Each accepted type below fits just one of the two masks, so a list that asked only its first
    // or only its last mask would fail one of the checks.
    auto two = listOf({{nullptr, "DVD", -1, -1, -1, -1}, {"CD-RW", nullptr, -1, -1, -1, -1}});
    EXPECT_TRUE(two->AcceptsDiscType(name("CD-RW").get(), false)) << "the second mask";
    EXPECT_TRUE(two->AcceptsDiscType(name("DVD+R").get(), true)) << "the first mask";
    EXPECT_FALSE(two->AcceptsDiscType(name("CD-R").get(), true));
}

// Answers of a disc in a drive against one mask.
TEST(AcceptableDiscTypes, DiscAnswersAgainstOneMask)
{
    // The answers a disc would give, handed straight to MatchesDisc, so this table needs no drive.
    struct Disc {
        const char* type;
        const char* category;
        bool blank, writable, erasable;
        std::int64_t capacity;
    };
    const Disc blankCdr{"CD-R", "CD", true, true, false, 359849};
    const Disc fullCdrw{"CD-RW", "CD", false, false, false, 0};
    // Here each condition that is set must hold, unlike the bare-name test, where a type name sets
    // aside category, writable and erasable. The last row shows it: name, category and blank state
    // fit fullCdrw, but the mask also wants it writable and erasable, so it fails. The minimum is
    // inclusive: 359849 fits blankCdr and 359850 does not.
    struct {
        MaskSpec mask;
        Disc disc;
        bool matches;
    } rows[] = {
        {{nullptr, "CD", 1, 1, -1, -1}, blankCdr, true},
        {{nullptr, "cd", 1, 1, -1, -1}, blankCdr, true},
        {{"cd-r", nullptr, -1, -1, -1, -1}, blankCdr, true},
        {{"CD-RW", nullptr, -1, -1, -1, -1}, blankCdr, false},
        {{nullptr, "DVD", -1, -1, -1, -1}, blankCdr, false},
        {{nullptr, nullptr, 0, -1, -1, -1}, blankCdr, false},
        {{nullptr, nullptr, -1, -1, 1, -1}, blankCdr, false},
        // Any value other than 0 and -1 asks for true.
        {{nullptr, nullptr, 2, 2, -1, -1}, blankCdr, true},
        {{nullptr, nullptr, -1, -1, -1, 359849}, blankCdr, true},
        {{nullptr, nullptr, -1, -1, -1, 359850}, blankCdr, false},
        {{nullptr, nullptr, -1, -1, -1, 0}, fullCdrw, true},
        {{"CD-RW", nullptr, 0, -1, -1, -1}, fullCdrw, true},
        {{"CD-RW", "CD", 0, 1, 1, -1}, fullCdrw, false},
    };
    for (const auto& r : rows) {
        // The list is a temporary that ends with this statement. The reference copied out of the
        // vector keeps the mask usable afterwards.
        auto mask = masksOf(listOf({r.mask}).get()).at(0);
        EXPECT_EQ(mask->MatchesDisc(name(r.disc.type).get(), name(r.disc.category).get(), r.disc.blank,
                                    r.disc.writable, r.disc.erasable, r.disc.capacity),
                  r.matches)
            << (r.mask.type ? r.mask.type : "-") << "/" << (r.mask.category ? r.mask.category : "-") << " "
            << r.mask.blank << r.mask.writable << r.mask.erasable << " min " << r.mask.minimum << " vs "
            << r.disc.type;
    }
}

// Covers what masks report about themselves, then how changes to the list reach masks already
// fetched from it.
TEST(AcceptableDiscTypes, MasksKeepTheirOrderNamesAndCapacities)
{
    auto list = listOf({{"CD-RW", "CD", 0, -1, -1, -1}, {nullptr, nullptr, 1, 1, -1, 0}});
    auto masks = masksOf(list.get());
    ASSERT_EQ(masks.size(), 2u);
    EXPECT_EQ(typeNameOf(masks[0].get()), "CD-RW");
    EXPECT_EQ(typeNameOf(masks[1].get()), std::nullopt);
    // Starts as an address that must not be read. The text is used only after the ASSERT below has
    // confirmed that a getter succeeded; an EXPECT there would carry on and dereference it.
    orbx::IString* category = reinterpret_cast<orbx::IString*>(1);
    EXPECT_FALSE(masks[1]->GetCategoryName(&category));
    ASSERT_TRUE(masks[0]->GetCategoryName(&category));
    EXPECT_STREQ(category->GetA(), "CD");
    category->Release();
    EXPECT_EQ(minimumOf(masks[0].get()), std::nullopt);
    EXPECT_EQ(minimumOf(masks[1].get()), 0) << "0 is a requirement";

    // The setter overwrites the minimum of both masks, whether it was absent or 0 before, and -1
    // takes the requirement away again. The masks fetched earlier see the change, so they are the
    // list's own objects and not copies.
    list->SetMinimumCapacity(1000);
    EXPECT_EQ(minimumOf(masks[0].get()), 1000);
    EXPECT_EQ(minimumOf(masks[1].get()), 1000);
    list->SetMinimumCapacity(-1);
    EXPECT_EQ(minimumOf(masks[0].get()), std::nullopt);

    // The enumerator holds its own masks: emptying the list under it is safe.
    auto e = Ref<orbx::IEnum>::adopt(list->EnumMasks());
    // The enumerator was taken before this call, so its count stays 2 and it still hands out the
    // first mask, while a fresh enumeration of the list finds none.
    list->RemoveAllMasks();
    EXPECT_EQ(e->GetCount(), 2);
    auto first = Ref<IDiscTypeMask>::adopt(static_cast<IDiscTypeMask*>(e->Next(orbx::iid::DiscTypeMask)));
    ASSERT_TRUE(first);
    EXPECT_EQ(typeNameOf(first.get()), "CD-RW");
    EXPECT_TRUE(masksOf(list.get()).empty());
}

// A clone gets mask objects of its own, so a change on one side stays there, but both sides point
// to the same name strings.
TEST(AcceptableDiscTypes, ClonesAreIndependentAndShareTheNames)
{
    auto list = listOf({{"CD-RW", "CD", 0, -1, -1, 500}});
    list->SetSameDiscRequired(true);
    auto clone = Ref<IAcceptableDiscTypes>::adopt(list->Clone());
    ASSERT_TRUE(clone);
    EXPECT_TRUE(clone->IsSameDiscRequired());
    EXPECT_EQ(disctest::countOf(clone.get()), 1);
    auto original = masksOf(list.get());
    auto copied = masksOf(clone.get());
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_NE(copied[0].get(), original[0].get());
    orbx::IString* a = nullptr;
    orbx::IString* b = nullptr;
    ASSERT_TRUE(original[0]->GetTypeName(&a) && copied[0]->GetTypeName(&b));
    // Compares the addresses, not the texts: equal texts in two separate strings would fail here.
    EXPECT_EQ(a, b) << "the name object is shared";
    // Both getters added a reference, so the one shared string is released twice.
    a->Release();
    b->Release();
    EXPECT_EQ(minimumOf(copied[0].get()), 500);

    clone->SetMinimumCapacity(7);
    EXPECT_EQ(minimumOf(original[0].get()), 500);
    // Removing the masks also switches same-disc mode off, on the clone alone.
    clone->RemoveAllMasks();
    EXPECT_FALSE(clone->IsSameDiscRequired()) << "leaving same-disc mode";
    EXPECT_TRUE(list->IsSameDiscRequired());
    EXPECT_EQ(masksOf(list.get()).size(), 1u);
}

// Calls methods by their position in the virtual table as well as by name. Moving a virtual method
// would still compile for callers by name, but would break callers that rely on the slot, and this
// test with them.
TEST(AcceptableDiscTypes, AnswersItsInterfaceNumbersThroughTheRawTable)
{
    auto list = listOf({{"CD-R", nullptr, 1, -1, -1, -1}});
    void* out = nullptr;
    for (std::int32_t n : {0, orbx::iid::AcceptableDiscTypes}) {
        ASSERT_TRUE(list->QueryInterface(n, &out)) << n;
        EXPECT_EQ(out, list.get());
        // A successful query adds a reference, which has to be given back on each pass.
        list->Release();
    }
    // The pointer still holds the list from the loop, so finding null afterwards proves that a
    // refused query clears it.
    EXPECT_FALSE(list->QueryInterface(orbx::iid::DiscTypeMask, &out));
    EXPECT_EQ(out, nullptr);
    auto mask = masksOf(list.get()).at(0);
    ASSERT_TRUE(mask->QueryInterface(orbx::iid::DiscTypeMask, &out));
    EXPECT_EQ(out, mask.get());
    mask->Release();
    EXPECT_FALSE(mask->QueryInterface(orbx::iid::AcceptableDiscTypes, &out));

    list->SetSameDiscRequired(true);
    EXPECT_TRUE(disctest::callSlot<bool>(list.get(), 3)) << "IsSameDiscRequired";
    disctest::callSlot<void>(list.get(), 10);
    EXPECT_FALSE(list->IsSameDiscRequired()) << "RemoveAllMasks";
    // A call by slot has no declaration to convert its arguments, so each is given in its exact
    // type: a typed null pointer for the category, 32-bit flags and a 64-bit minimum.
    disctest::callSlot<void>(list.get(), 9, "CD-RW", static_cast<const char*>(nullptr), std::int32_t(0),
                             std::int32_t(-1), std::int32_t(-1), std::int64_t(-1));
    EXPECT_TRUE(disctest::callSlot<bool>(list.get(), 5, name("CD-RW").get(), false)) << "AcceptsDiscType";
    auto added = masksOf(list.get()).at(0);
    EXPECT_TRUE(disctest::callSlot<bool>(added.get(), 8, name("cd-rw").get(), false)) << "MatchesDiscType";
}

// Creators fill their lists in their constructors, which may run before a host hands the
// project family its manager.
TEST(AcceptableDiscTypes, MasksAreNamedBeforeTheProjectFamilyHasAManager)
{
    orbx::IManager* family = orbx::ProjectManager();
    // Takes the process-wide manager pointer away only while the list is filled. It is put back
    // before the first check, so that a failing ASSERT cannot leave later tests without it.
    orbx::ProjectManager() = nullptr;
    auto list = listOf({{"CD-RW", "CD", 0, -1, -1, -1}});
    orbx::ProjectManager() = family;
    auto masks = masksOf(list.get());
    ASSERT_EQ(masks.size(), 1u);
    EXPECT_EQ(typeNameOf(masks[0].get()), "CD-RW");
    EXPECT_TRUE(list->AcceptsDiscType(name("CD-RW").get(), false));
}

// Discs in virtual drives against the lists.
class AcceptableDiscTypesOnDrive : public disctest::VirtualDriveAt {
protected:
    // Opens a drive with the given medium, asks the list about its disc and closes everything
    // again, so that one test can go through many media. The disc is dropped before its drive, and
    // the drive pointer is cleared so that the fixture keeps no released drive.
    bool accepts(IAcceptableDiscTypes* list, const std::string& medium)
    {
        open(medium);
        Ref<orbx::ICDR> disc = create();
        // An EXPECT, because ASSERT returns without a value and cannot stand in a function that
        // returns bool. The null check in the next statement covers the failure.
        EXPECT_TRUE(disc) << medium;
        const bool accepted = disc && list->AcceptsDisc(disc.get(), nullptr);
        disc.reset();
        drive->Release();
        drive = nullptr;
        return accepted;
    }
};

// The same CD-R passes the blank mask when empty and fails once it holds a track. For the CD-RW
// mask it is the reverse: appendable and complete both count as not blank, and the empty disc is
// refused.
TEST_F(AcceptableDiscTypesOnDrive, DiscsAreTestedThroughTheirTypeObjects)
{
    const std::string data = "Tracks=1\n[Track1]\nStart=0\nSize=300\n";
    auto blankCd = listOf({{nullptr, "CD", 1, 1, -1, -1}});
    auto writtenCdrw = listOf({{"CD-RW", nullptr, 0, -1, -1, -1}});
    // The rows hold plain pointers; the two Refs above own the lists and must outlive the table.
    struct {
        IAcceptableDiscTypes* list;
        std::string medium;
        bool accepted;
    } rows[] = {
        {blankCd.get(), "Medium=CD-R\n", true},
        {blankCd.get(), "Medium=CD-RW\n", true},
        {blankCd.get(), "Medium=DVD-R\n", false},
        {blankCd.get(), "Medium=CD-R\nStatus=appendable\n" + data, false},
        {writtenCdrw.get(), "Medium=CD-RW\nStatus=complete\n" + data, true},
        {writtenCdrw.get(), "Medium=CD-RW\nStatus=appendable\n" + data, true},
        {writtenCdrw.get(), "Medium=CD-RW\n", false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(accepts(r.list, r.medium), r.accepted) << r.medium;

    // A disc object without disc information has no type object to test.
    auto anyDisc = listOf({{nullptr, nullptr, -1, -1, -1, -1}});
    // The counter-check: this mask asks nothing and accepts an ordinary disc, so the refusal of
    // the detached one below cannot come from the mask.
    EXPECT_TRUE(accepts(anyDisc.get(), "Medium=CD-R\n"));
    open("Medium=CD-R\n");
    Ref<orbx::ICDR> detached = create(3);
    ASSERT_TRUE(detached);
    EXPECT_FALSE(anyDisc->AcceptsDisc(detached.get(), nullptr));
    EXPECT_FALSE(anyDisc->AcceptsDisc(nullptr, nullptr));
    Ref<orbx::ICDR> attached = create();
    EXPECT_FALSE(listOf({})->AcceptsDisc(attached.get(), nullptr)) << "an empty list";
}

// Two drives get media described alike, so that only the identity of the disc can tell them apart.
// Same-disc mode compares the disc with the reference passed as second argument and leaves the
// masks out.
TEST_F(AcceptableDiscTypesOnDrive, SameDiscModeAsksOnlyWhetherTheDiscsAreOne)
{
    const std::string target = "Medium=CD-R\nStatus=complete\nTracks=1\n[Adapter0.TargetN.Track1]\nStart=0\nSize=300\n";
    std::string ini = "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=2\nMaxTransfer=65536\n";
    for (int t = 0; t < 2; ++t) {
        std::string section = target;
        // Replaces the first capital N in the text, which is the one in TargetN as long as nothing
        // before it contains another. For drive 1 the section becomes [Adapter0.Target1.Track1].
        section.replace(section.find('N'), 1, std::to_string(t));
        ini += "[Adapter0.Target" + std::to_string(t) + "]\nVendor=EMUDRV\nProduct=VIRTUAL RW\nImage=same" +
               std::to_string(t) + ".img\n" + section;
    }
    ASSERT_TRUE(bus.load(ini));
    orbx::ICDWriter* drives[2] = {};
    for (int t = 0; t < 2; ++t) {
        orbx::IProperties* properties = ORBX_CreateProperties();
        // The setter takes the float as its 32 raw bits, hence the bit_cast; a plain conversion
        // would pass the integer 999 instead.
        properties->SetFloat("Device", std::bit_cast<std::uint32_t>(999.0f));
        DriverContext* context = OpenDriver(&kMmcWriterDriver, 0, static_cast<std::uint8_t>(t), manager, properties);
        properties->Release();
        ASSERT_NE(context, nullptr);
        void* devices = nullptr;
        ASSERT_TRUE(manager->QueryInterface(orbx::iid::StatusDeviceManager, &devices));
        auto* relay = static_cast<orbx::IStatusDeviceManager*>(devices);
        drives[t] = orbx::CreateDriveObject(manager, relay, &kMmcWriterDriver, context, nullptr, "");
        // The query above added this reference; it is given back once the drive object has been
        // created.
        relay->Release();
        ASSERT_NE(drives[t], nullptr);
    }
    std::int32_t error = 0;
    // Two discs come from the first drive and one from the second, which gives a pair that counts
    // as the same disc and a pair that does not.
    auto first = Ref<orbx::ICDR>::adopt(drives[0]->CreateDisc(0, &error));
    auto again = Ref<orbx::ICDR>::adopt(drives[0]->CreateDisc(0, &error));
    auto other = Ref<orbx::ICDR>::adopt(drives[1]->CreateDisc(0, &error));
    ASSERT_TRUE(first && again && other);

    // The masks reject the closed CD-R; same-disc mode does not consult them.
    auto list = listOf({{nullptr, nullptr, 1, -1, -1, -1}});
    // The mask wants a blank disc and this one is complete, so normal mode refuses it. The same
    // call succeeds after the switch, which shows that the mask no longer has a say.
    EXPECT_FALSE(list->AcceptsDisc(first.get(), again.get()));
    list->SetSameDiscRequired(true);
    EXPECT_TRUE(list->AcceptsDisc(first.get(), again.get()));
    EXPECT_FALSE(list->AcceptsDisc(first.get(), other.get())) << "the same medium in another drive";
    // Without a reference disc there is nothing to be the same as, so the answer is no.
    EXPECT_FALSE(list->AcceptsDisc(first.get(), nullptr));
    auto empty = listOf({});
    // In normal mode an empty list refuses everything; here it accepts, because the masks are not
    // asked.
    empty->SetSameDiscRequired(true);
    EXPECT_TRUE(empty->AcceptsDisc(first.get(), again.get())) << "an empty list in same-disc mode";

    // The discs go before the drives that created them.
    first.reset();
    again.reset();
    other.reset();
    for (orbx::ICDWriter* d : drives)
        d->Release();
}

} // namespace
