// An erase project as a host runs it through orbx.dll over vor_spti.dll's virtual drives: the
// library's erase creator made from the project by the creators' registry, its standard option
// filter over the discs of the drives, options of the filter's defaults, and the writer's
// steps in their order on a written CD-RW, which is left blank by one BLANK.
#include "tests/support/HostOnVirtualDrives.h"
#include "tests/support/UncountedFeedback.h"

#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "orbx/IDiscImageCreator.h"
#include "orbx/IMultiDiscImageCreatorFactory.h"
#include "orbx/IOptionsFilter.h"
#include "orbx/IProject.h"
#include "orbx/OptionKey.h"
#include "orbx/IDiscImageWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using orbx::OptionKey;
using orbx::Ref;

// The MMC opcodes BLANK, WRITE (10) and WRITE (12), by which the tests search the command log of a
// drive.
constexpr std::uint8_t kBlank = 0xA1, kWrite10 = 0x2A, kWrite12 = 0xAA;
// Positions in targets, so they must follow the order in which SetUp pushes the two media.
constexpr int kCdRw = 0, kDvdRw = 1;

class EraseThroughTheDllPair : public orbxtest::HostOnVirtualDrives {
protected:
    void SetUp() override
    {
        // Each medium holds one closed track of a mark, so that a blank medium shows.
        auto written = [&](const char* medium, int blocks, const char* file) {
            // The section needs the number of the target being built. It is targets.size() because
            // the text is made before push_back stores it: 0 for the CD-RW, then 1 for the DVD-RW.
            const std::string section = "[Adapter0.Target" + std::to_string(targets.size()) + ".Track1]\n";
            const std::string path = scenario.file(file);
            // For the CD-RW this writes 300 * 2048 = 614400 bytes of the mark.
            std::ofstream(path, std::ios::binary) << std::string(std::size_t(blocks) * 2048, '\x5A');
            return orbxtest::kVirtualWriter + "Medium=" + medium + "\nStatus=complete\nImage=" + path +
                   "\nTracks=1\n" + section + "Session=1\nStart=0\nSize=" + std::to_string(blocks) + "\n";
        };
        targets.push_back(written("CD-RW", 300, "cdrw.img"));
        targets.push_back(written("DVD-RW", 1024, "dvdrw.img"));
        useTargets(targets);
        // A failed ASSERT inside a helper returns from that helper alone, so the macro is what
        // stops SetUp here.
        ASSERT_NO_FATAL_FAILURE(createManager(&errors));
        ASSERT_NO_FATAL_FAILURE(enumerate(targets.size()));

        void* project = nullptr;
        ASSERT_TRUE(dll.call<bool>("ORBX_Project_CreateEraseProject", orbx::iid::Project, &project));
        // The call hands out a reference of its own, and adopt takes it over without adding
        // another.
        auto p = Ref<orbx::IProject>::adopt(static_cast<orbx::IProject*>(project));
        void* registry = nullptr;
        ASSERT_TRUE(dll.call<bool>("ORBX_Project_GetGlobalDiscImageCreatorFactory",
                                   orbx::iid::MultiDiscImageCreatorFactory, &registry));
        auto factories =
            Ref<orbx::IMultiDiscImageCreatorFactory>::adopt(static_cast<orbx::IMultiDiscImageCreatorFactory*>(registry));
        // The project and the registry are released when SetUp returns; the creator is the one
        // object of the three that the tests keep.
        creator = Ref<orbx::IDiscImageCreator>::adopt(factories->Create(p.get(), nullptr));
        ASSERT_TRUE(creator) << "the registry's creator of an erase project";
    }
    void TearDown() override
    {
        // The fixture's members are destroyed after TearDown, so without this reset the creator
        // would still be held while the base class takes the host down.
        creator.reset();
        HostOnVirtualDrives::TearDown();
    }

    Ref<orbx::IOptionsFilter> standardFilter(orbx::ICDR* disc)
    {
        void* made = nullptr;
        // An ASSERT cannot be used in a function that returns a value. On failure made stays null
        // unless the call set it, so callers check the filter before they use it.
        EXPECT_TRUE(dll.call<bool>("ORBX_Project_CreateStandardOptionsFilter", creator.get(), disc,
                                   orbx::iid::OptionsFilter, &made));
        return Ref<orbx::IOptionsFilter>::adopt(static_cast<orbx::IOptionsFilter*>(made));
    }

    std::vector<std::string> targets;
    orbxtest::ErrorIds errors;
    Ref<orbx::IDiscImageCreator> creator;
};

TEST_F(EraseThroughTheDllPair, TheStandardFilterOfTheEraseCreatorOffersOnlyAnEraseOnEachWrittenDisc)
{
    struct Row {
        int target;
        OptionKey key;
        std::int32_t value;
        bool valid;
    };
    // Mode 0 stands for no erase and is refused on both discs, while a simulated run is refused
    // because the only thing this creator does is erase. The same filter call must therefore say
    // no to EraseMode 0 and Simulate 1, and yes to modes 1 and 2.
    const Row rows[] = {
        {kCdRw, OptionKey::EraseMode, 0, false}, {kCdRw, OptionKey::EraseMode, 1, true},
        {kCdRw, OptionKey::EraseMode, 2, true},  {kCdRw, OptionKey::Simulate, 1, false},
        {kCdRw, OptionKey::Simulate, 0, true},   {kDvdRw, OptionKey::EraseMode, 0, false},
        {kDvdRw, OptionKey::EraseMode, 2, true}, {kDvdRw, OptionKey::Simulate, 1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("target " + std::to_string(r.target) + ", key " + std::to_string(orbx::keyNumber(r.key)) +
                     " = " + std::to_string(r.value));
        // The new variable hides the fixture's method of the same name already in its own
        // initializer, hence this->.
        auto disc = this->disc(r.target);
        ASSERT_TRUE(disc);
        // A filter is made anew for every row, so no answer can depend on a question asked before
        // it.
        auto filter = standardFilter(disc.get());
        ASSERT_TRUE(filter);
        EXPECT_EQ(filter->IsValid(orbx::keyNumber(r.key), r.value), r.valid);
    }
    for (int t : {kCdRw, kDvdRw}) {
        auto filter = standardFilter(this->disc(t).get());
        ASSERT_TRUE(filter);
        // Starts at a value that is no erase mode, so a GetDefault that returns true without
        // storing a default fails the comparison with 1.
        std::int32_t quick = -1;
        ASSERT_TRUE(filter->GetDefault(orbx::keyNumber(OptionKey::EraseMode), &quick));
        EXPECT_EQ(quick, 1) << "target " << t;
    }
}

TEST_F(EraseThroughTheDllPair, TheWritersStepsBlankAWrittenCdRwAndWriteNothing)
{
    auto disc = this->disc(kCdRw);
    ASSERT_TRUE(disc);
    ASSERT_FALSE(disc->IsBlank());
    // The checks up to here settle that the disc holds data and that the creator accepts it; a
    // disc that was blank from the start would make the final IsBlank check prove nothing.
    ASSERT_TRUE(creator->CheckTarget(disc.get()));
    auto filter = standardFilter(disc.get());
    ASSERT_TRUE(filter);
    // The host's options: every key at the filter's default, the tray left closed.
    auto o = options({});
    for (std::int32_t i = 0, n = filter->GetKeyCount(); i < n; ++i) {
        const std::int32_t key = filter->GetKeyAt(i);
        std::int32_t value = 0;
        // A key for which the filter has no default stays as options({}) left it.
        if (filter->GetDefault(key, &value))
            o->SetValue(key, value);
    }
    // Set after the loop, because the loop would otherwise put the filter's default for this key
    // over it.
    o->SetValue(orbx::keyNumber(OptionKey::EjectAfterWrite), 0);

    auto w = writer(creator.get(), o.get(), disc.get());
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->ShouldErase());
    // Starts as true so that the false expected below has to come from Erase itself.
    bool notBlank = true;
    ASSERT_TRUE(w->Erase(&notBlank));
    EXPECT_FALSE(notBlank);
    EXPECT_FALSE(w->ShouldSimulate());
    EXPECT_FALSE(w->ShouldVerify());
    // The message is evaluated when the check fails, which means ids has an element, so front() is
    // not called on an empty list.
    EXPECT_TRUE(errors.ids.empty()) << "first error " << errors.ids.front();
    // Released before the log is read, so commands sent while the writer goes away are counted
    // too.
    w.reset();

    const std::vector<Logged> blanks = commands(kCdRw, kBlank);
    ASSERT_EQ(blanks.size(), 1u);
    // The low three bits of byte 1 of a BLANK command hold the blanking type: 0 blanks the whole
    // disc, 1 is the minimal blank. EraseMode 1 has to arrive here as 1.
    EXPECT_EQ(blanks[0].entry.cdb[1] & 0x07, 1) << "the quick erase of the filter's default";
    EXPECT_TRUE(commands(kCdRw, kWrite10).empty());
    EXPECT_TRUE(commands(kCdRw, kWrite12).empty());
    // The disc is fetched again, since the object from before the erase was made for a written
    // disc.
    auto after = this->disc(kCdRw);
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->IsBlank());
    EXPECT_TRUE(orbxtest::readFile(scenario.file("cdrw.img")).empty()) << "nothing of the mark is left";
    EXPECT_TRUE(commands(kDvdRw, kBlank).empty()) << "the other drive is left alone";
}

} // namespace
