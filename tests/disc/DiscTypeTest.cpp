// The disc type object of discs in virtual drives: what a blank, a closed rewritable and a
// pressed disc say of themselves, the capacity each type allows, and the object's interfaces
// and hold on its disc.
#include "VirtualDriveAt.h"

#include "orbx/IString.h"
#include "disc/CDiscType_Impl.h"
#include "orbx/IDiscType.h"

#include <gtest/gtest.h>

namespace {

using orbx::Ref;

// The reference that GetDiscInfo returns passes to the caller, who has to adopt or release it. The
// downcast holds because the interface number asked for is the disc type's own; null stays null.
orbx::IDiscType* typeOf(orbx::ICDR* disc)
{
    return static_cast<orbx::IDiscType*>(disc->GetDiscInfo(2, orbx::iid::DiscType));
}

// Takes over the caller's reference: the characters are copied before Release, since the string
// may go away with it. Null becomes "(null)", so that a missing name fails a comparison instead of
// crashing.
std::string text(orbx::IString* s)
{
    std::string t = s ? s->GetA() : "(null)";
    if (s)
        s->Release();
    return t;
}

class DiscTypeOnVirtualDrive : public disctest::VirtualDriveAt {};

TEST_F(DiscTypeOnVirtualDrive, SaysWhatTheDiscIs)
{
    // The two complete discs differ in the medium alone: the CD-RW stays writable because it can
    // be erased, the CD-R does not.
    struct {
        const char* medium;
        bool blank, writable, erasable;
        std::int32_t category;
        const char* categoryName;
        const char* typeName;
        std::int32_t discType;
    } rows[] = {
        {"Medium=CD-R\n", true, true, false, 0, "CD", "CD-R", 1},
        {"Medium=CD-RW\nStatus=complete\nTracks=1\n[Track1]\nStart=0\nSize=300\n", false, true, true, 0, "CD",
         "CD-RW", 2},
        {"Medium=CD-R\nStatus=complete\nTracks=1\n[Track1]\nStart=0\nSize=300\n", false, false, false, 0, "CD",
         "CD-R", 1},
        {"Medium=DVD-ROM\n", false, false, false, 1, "DVD", "DVD-ROM", 3},
    };
    for (const auto& r : rows) {
        open(r.medium);
        Ref<orbx::ICDR> disc = create();
        ASSERT_TRUE(disc) << r.medium;
        auto type = Ref<orbx::IDiscType>::adopt(typeOf(disc.get()));
        ASSERT_TRUE(type) << r.medium;
        EXPECT_EQ(type->IsBlank(), r.blank) << r.medium;
        EXPECT_EQ(type->IsWritable(), r.writable) << r.medium;
        EXPECT_EQ(type->IsErasable(), r.erasable) << r.medium;
        EXPECT_EQ(type->GetCategory(), r.category) << r.medium;
        EXPECT_EQ(text(type->GetCategoryName()), r.categoryName) << r.medium;
        EXPECT_EQ(text(type->GetTypeName()), r.typeName) << r.medium;
        EXPECT_EQ(type->GetDiscType(), r.discType) << r.medium;
        // The parameter -1 stands for no size. A disc that cannot be written reports 0, whatever
        // its type could hold.
        if (r.writable)
            EXPECT_EQ(type->GetCapacity(), ORBX_GetMaximumDiscCapacity(r.discType, -1)) << r.medium;
        else
            EXPECT_EQ(type->GetCapacity(), 0) << r.medium;
        // Given back from the inside out, type, disc, drive, because the next row opens a drive of
        // its own.
        type.reset();
        disc.reset();
        drive->Release();
        drive = nullptr;
    }
}

TEST_F(DiscTypeOnVirtualDrive, AnswersItsOwnNumbersAndKeepsItsDiscAlive)
{
    open("Medium=CD-R\n");
    Ref<orbx::ICDR> disc = create();
    ASSERT_TRUE(disc);
    orbx::IInterface* main = disc->GetDiscInfo(2, 0);
    ASSERT_NE(main, nullptr);
    void* out = nullptr;
    // A successful query hands out a counted reference, released below. It has the same address as
    // the main interface, which the downcast from main further down relies on.
    EXPECT_TRUE(main->QueryInterface(orbx::iid::DiscType, &out));
    EXPECT_EQ(out, main);
    static_cast<orbx::IInterface*>(out)->Release();
    // out still holds main from the query before, so the null check shows that a refused number
    // clears it.
    EXPECT_FALSE(main->QueryInterface(3, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(disc->GetDiscInfo(2, 3), nullptr);

    // Kept as an address to compare with; the type object's own reference is what keeps the disc
    // alive after the reset.
    orbx::ICDR* raw = disc.get();
    disc.reset();
    auto* type = static_cast<orbx::CDiscType_Impl*>(static_cast<orbx::IDiscType*>(main));
    Ref<orbx::ICDR> maker = Ref<orbx::ICDR>::adopt(type->GetDisc());
    EXPECT_EQ(maker.get(), raw) << "the disc outlives the host's reference";
    EXPECT_TRUE(maker->IsAttached());
    maker.reset();
    // Slots count from zero. A method added or moved ahead of GetDiscType would shift it and break
    // hosts that call by position.
    EXPECT_EQ(disctest::callSlot<std::int32_t>(main, 8), 1) << "GetDiscType through the raw table";
    main->Release();

    // Without disc information there is nothing to describe.
    Ref<orbx::ICDR> detached = create(3);
    ASSERT_TRUE(detached);
    EXPECT_EQ(detached->GetDiscInfo(2, orbx::iid::DiscType), nullptr);
}

// Only BD models list capacities by a size; every other category asks with none.
TEST(DiscTypeCapacity, BdAsksWithItsCapacityParameterOthersWithNone)
{
    const auto manager = disctest::manager();
    // The DVD row carries 714544 as its parameter but expects the capacity for -1, so a parameter
    // passed on outside category 2 shows up.
    struct {
        std::int32_t discType, category;
        std::int64_t parameter;
        std::int64_t expected;
    } rows[] = {
        {14, 2, 12219392, ORBX_GetMaximumDiscCapacity(14, 12219392)},
        {16, 2, 12219392, ORBX_GetMaximumDiscCapacity(16, 12219392)},
        {6, 1, 714544, ORBX_GetMaximumDiscCapacity(6, -1)},
        {1, 0, 1, ORBX_GetMaximumDiscCapacity(1, -1)},
    };
    ASSERT_NE(ORBX_GetMaximumDiscCapacity(14, 12219392), ORBX_GetMaximumDiscCapacity(14, -1))
        << "the BD list depends on the parameter";
    for (const auto& r : rows) {
        orbx::DiscTypeFacts facts;
        facts.writable = true;
        facts.discType = r.discType;
        facts.category = r.category;
        facts.capacityParameter = r.parameter;
        // No disc stands behind the object: capacity and names come from the facts alone.
        auto type = Ref<orbx::CDiscType_Impl>::adopt(new orbx::CDiscType_Impl(manager.get(), nullptr, facts));
        EXPECT_EQ(type->GetCapacity(), r.expected) << r.discType;
        // 0 is also the answer for an unwritable disc, so equality with the expected value is not
        // enough.
        EXPECT_GT(type->GetCapacity(), 0) << r.discType;
        EXPECT_EQ(text(type->GetTypeName()), "UNKNOWN") << "no name given";
    }
}

} // namespace
