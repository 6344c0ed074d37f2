// Discs as a host reaches them: orbx.dll loaded, the drives enumerated over vor_spti.dll's
// virtual drives, the disc made through the drive's CreateDisc and asked through the raw slots
// of its table. The enumeration's machine-wide settings make these cases run one at a time
// (CMakeLists.txt).
#include "tests/core/EnumerationFixture.h"
#include "tests/core/OrbxDll.h"

#include "orbx/IFeedback.h"
#include "orbx/IProperties.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/DriveStatus.h"
#include "orbx/WriteOptions.h"

#include <mutex>
#include <vector>

namespace {

using orbxtest::callSlot;
using orbxtest::releaseSlot;

// Every message with its two leading values and its SESSIONS parameter. The drive's status
// thread may post (a command's timeout notice) beside the caller: the record is locked.
class Messages final : public orbx::IFeedback {
public:
    // sessions starts at -1, so a message that came without parameters cannot be taken for one
    // that reported zero sessions.
    struct Message {
        std::int32_t c1, c2, id, sessions = -1;
    };
    // The recorder is a member of the fixture, so nothing is counted here: AddRef and Release give
    // a fixed 1 and DeletingDestructor does nothing. A library that releases its feedback
    // therefore cannot destroy the object. In return the fixture must end the registration before
    // the recorder goes, which TearDown does.
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    // The pointer is handed out without a count, in keeping with the fixed AddRef. For any other
    // number *out is set to null and the answer is false.
    bool QueryInterface(std::int32_t n, void** out) override
    {
        *out = (n == 0 || n == orbx::iid::Feedback) ? this : nullptr;
        return *out != nullptr;
    }
    // May run on the caller's thread or on a drive's status thread. The SESSIONS value is copied
    // out during the call, so the record never refers to the parameter object afterwards.
    bool OnMessage(orbx::IInterface*, std::int32_t c1, std::int32_t c2, std::int32_t id,
                   orbx::IProperties* parameters) override
    {
        Message m{c1, c2, id};
        if (parameters)
            parameters->GetIntA("SESSIONS", &m.sessions);
        // Taken only after the parameters were read, so no call into another object is made while
        // the lock is held.
        const std::lock_guard<std::mutex> hold(lock_);
        all.push_back(m);
        return true;
    }
    bool OnProgress(orbx::IInterface*, std::int32_t, std::int32_t) override { return true; }
    bool OnProgress2(orbx::IInterface*, std::int32_t, std::int32_t) override { return true; }
    bool IsAborted(orbx::IInterface*, std::int32_t) override { return false; }
    bool OnSpeed(orbx::IInterface*, std::int32_t, std::uint64_t) override { return true; }
    void DeletingDestructor(std::uint32_t) override {}

    // Gives the first message with this number, or null. The pointer leads into the vector, so a
    // later push_back or clear ends its validity: look a message up after the call that posts it
    // and use it before the next createDisc.
    const Message* find(std::int32_t id) const
    {
        for (const Message& m : all)
            if (m.id == id)
                return &m;
        return nullptr;
    }
    // Open to the cases, which clear it before an operation so that what they find afterwards
    // belongs to that operation alone.
    std::vector<Message> all;

private:
    std::mutex lock_;
};

// Slots of the disc's table (ICDRom, then ICDR behind slot 62).
constexpr int kIsAttached = 6, kIsPseudoAttached = 7, kIsMultisession = 8, kIsFinalized = 9, kGetSessionCount = 11,
              kGetSession = 12, kGetDiscStatus = 65;

// The cases work on drive indices 0 to 3 as SetUp lists them: a blank CD-R, a complete CD with two
// sessions, no medium, and an appendable CD-R with one session. Everything obtained through a slot
// is a raw pointer that the case itself gives back with releaseSlot.
class DiscThroughTheDllPair : public ::testing::Test {
protected:
    // The order counts: the scenario must be in place before the drives are enumerated, and the
    // feedback is set before that too. A failed assertion here skips the test body, but TearDown
    // still runs.
    void SetUp() override
    {
        ASSERT_TRUE(dll.loaded());
        const std::string writer = "Vendor=EMUDRV\nProduct=DVD WRITER\nRevision=1.00\n";
        // One text for each drive. The section names repeat the position in this list: the second
        // text describes Adapter0.Target1, the fourth Adapter0.Target3. Moving a text to another
        // place means renaming its sections too, and changing the drive indices in the cases.
        folder.use(enumtest::scenario(
            {writer + "Medium=CD-R\nImage=blank.img\n",
             writer + "Medium=CD-R\nImage=two.img\nStatus=complete\nTracks=3\n"
                      "[Adapter0.Target1.Track1]\nSession=1\nStart=0\nSize=2000\n"
                      "[Adapter0.Target1.Track2]\nSession=2\nStart=13400\nSize=300\n"
                      "[Adapter0.Target1.Track3]\nSession=2\nStart=13850\nSize=300\nType=audio\nBlockSize=2352\n",
             writer + "Medium=none\n",
             writer + "Medium=CD-R\nImage=open.img\nStatus=appendable\nTracks=1\n"
                      "[Adapter0.Target3.Track1]\nSession=1\nStart=0\nSize=300\n"}));
        ASSERT_TRUE(dll.call<bool>("ORBX_CreateManager", std::int32_t(1), &manager));
        const std::uint8_t filters[5] = {};
        // A raw slot has no declared parameters to convert to, so the casts here and below spell
        // the types the slot expects. A bare nullptr or a Messages pointer would otherwise be
        // passed as its own type.
        ASSERT_TRUE(callSlot<bool>(manager, 3, static_cast<orbx::IFeedback*>(&seen), filters));
        std::uint32_t elapsed = 0;
        callSlot<std::int32_t>(manager, 13, &elapsed, static_cast<void*>(nullptr), static_cast<std::int32_t*>(nullptr));
        // Every index used by the cases rests on this count; with fewer drives they would ask for
        // one that is not there.
        ASSERT_EQ(callSlot<std::int32_t>(manager, 18), 4);
    }
    void TearDown() override
    {
        // Null when SetUp stopped before the manager was made; there is then nothing to detach or
        // release.
        if (manager) {
            // Detached before the release, because the recorder is only a member of this fixture
            // and a status thread could still post to it.
            callSlot<bool>(manager, 3, static_cast<orbx::IFeedback*>(nullptr), static_cast<const std::uint8_t*>(nullptr));
            releaseSlot(manager);
        }
    }
    // CreateDisc of drive i's reader table; error receives its error value.
    void* createDisc(std::int32_t i, std::uint32_t flags, std::int32_t* error)
    {
        // The references are passed along a chain of drive, reader and disc, each given back once
        // the next step no longer needs it. The caller owns the returned disc. The checks are
        // EXPECT with explicit returns, since ASSERT can only be used in a function that returns
        // void.
        void* drive = callSlot<void*>(manager, 19, i);
        EXPECT_NE(drive, nullptr);
        if (!drive)
            return nullptr;
        void* reader = nullptr;
        EXPECT_TRUE(callSlot<bool>(drive, 2, std::int32_t(orbx::iid::CDReader), &reader));
        // Before the test of reader, so that the drive is given back on the failing path as well.
        releaseSlot(drive);
        if (!reader)
            return nullptr;
        // Leaves only the messages of the CreateDisc call below, whatever an earlier disc or the
        // enumeration had posted.
        seen.all.clear();
        void* disc = callSlot<void*>(reader, 7, flags, error);
        releaseSlot(reader);
        return disc;
    }

    enumtest::ScenarioFolder folder;
    enumtest::MachineSettings settings;
    orbxtest::OrbxDll dll;
    Messages seen;
    void* manager = nullptr;
};

TEST_F(DiscThroughTheDllPair, BlankAppendableAndClosedDiscsMountAsTheirMessagesSay)
{
    // sessionsFound is what message 5 reports and sessions what the object then counts, and they
    // need not agree. The blank disc reports 1 and holds 0, the appendable one reports 2 and holds
    // 1, while the complete disc gives 2 for both.
    struct Case {
        const char* what;
        std::int32_t drive;
        std::int32_t mounted;  // message 1 empty, 2 appendable, 3 complete
        std::int32_t sessionsFound, sessions, status;
        bool multisession, finalized;
    };
    // A disc not finalized keeps the multisession flag, which one session shows.
    const Case cases[] = {
        {"blank CD-R", 0, 1, 1, 0, 0, false, false},
        {"complete two-session CD", 1, 3, 2, 2, 2, true, true},
        {"appendable CD-R with one session", 3, 2, 2, 1, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at a value no row expects, so the 0 checked below must have been written by
        // CreateDisc.
        std::int32_t error = -1;
        void* disc = createDisc(c.drive, 0, &error);
        ASSERT_NE(disc, nullptr);
        EXPECT_EQ(error, 0);
        EXPECT_TRUE(callSlot<bool>(disc, kIsAttached));
        const Messages::Message* mounted = seen.find(c.mounted);
        // Fatal, because the next lines read through the pointer.
        ASSERT_NE(mounted, nullptr);
        EXPECT_EQ(mounted->c1, 0);
        EXPECT_EQ(mounted->c2, 2);
        const Messages::Message* found = seen.find(5);
        ASSERT_NE(found, nullptr) << "sessions found";
        EXPECT_EQ(found->c1, 0);
        EXPECT_EQ(found->c2, 2);
        EXPECT_EQ(found->sessions, c.sessionsFound);
        // Fatal too: the loop below asks for exactly this many sessions. For the blank disc it
        // does not run at all.
        ASSERT_EQ(callSlot<std::int32_t>(disc, kGetSessionCount), c.sessions);
        for (std::int32_t i = 0; i < c.sessions; ++i) {
            void* session = callSlot<void*>(disc, kGetSession, i);
            ASSERT_NE(session, nullptr);
            // GetSession hands out a reference of its own, which has to go back before the disc
            // does.
            releaseSlot(session);
        }
        EXPECT_EQ(callSlot<std::int32_t>(disc, kGetDiscStatus), c.status);
        EXPECT_EQ(callSlot<bool>(disc, kIsMultisession), c.multisession);
        EXPECT_EQ(callSlot<bool>(disc, kIsFinalized), c.finalized);
        releaseSlot(disc);
    }
}

// An empty drive and one whose tray was opened under a disc: no object unless the keeping flag
// asks for it, and either way the last error says that no disc is in the drive; the queries of
// the kept object then say that it is not attached.
TEST_F(DiscThroughTheDllPair, WithoutAMediumOnlyTheKeepingFlagGivesAnObjectAndNoDiscIsTheLastError)
{
    // The first two are error values; kOpenTray is a slot of the reader's table, not of the
    // disc's.
    constexpr std::int32_t kNoDiscInDrive = -89, kNotPseudoAttached = -41, kOpenTray = 9;
    const auto lastError = [&] { return dll.call<std::int32_t>("ORBX_GetLastError"); };
    const auto clearLastError = [&] { dll.call<void>("ORBX_SetLastError", std::int32_t(0), static_cast<void*>(nullptr)); };

    void* drive = callSlot<void*>(manager, 19, std::int32_t(1));
    ASSERT_NE(drive, nullptr);
    void* reader = nullptr;
    ASSERT_TRUE(callSlot<bool>(drive, 2, std::int32_t(orbx::iid::CDReader), &reader));
    releaseSlot(drive);
    // Drive 1 was set up with the complete disc, so this is what turns it into a drive without a
    // reachable medium. It happens once, ahead of the loop, and holds for both calls made on that
    // drive.
    ASSERT_TRUE(callSlot<bool>(reader, kOpenTray));
    releaseSlot(reader);

    struct Case {
        const char* what;
        std::int32_t drive;
    };
    for (const Case c : {Case{"empty drive", 2}, Case{"tray open", 1}}) {
        SCOPED_TRACE(c.what);
        std::int32_t error = -1;
        // The previous row ends with the same -89 as its last error. Without the reset a call that
        // set nothing would pass the check below.
        clearLastError();
        void* kept = createDisc(c.drive, 1, &error);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(error, 0);
        // Read ahead of the queries, because GetSessionCount on an object that is not attached
        // sets a last error of its own. The value goes from -89 here to -41 below.
        EXPECT_EQ(lastError(), kNoDiscInDrive) << "the failed attach of a kept object";
        EXPECT_FALSE(callSlot<bool>(kept, kIsAttached));
        EXPECT_FALSE(callSlot<bool>(kept, kIsPseudoAttached));
        EXPECT_EQ(callSlot<std::int32_t>(kept, kGetSessionCount), 0);
        EXPECT_EQ(lastError(), kNotPseudoAttached);
        releaseSlot(kept);

        // Removes the -41 left by the session count, so that the -89 expected next is the work of
        // the second CreateDisc.
        clearLastError();
        EXPECT_EQ(createDisc(c.drive, 0, &error), nullptr);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(lastError(), kNoDiscInDrive);
        // createDisc emptied the record first, so this speaks only of the call without the keeping
        // flag. Message 1 is the one the blank disc of drive 0 posts when it mounts.
        EXPECT_EQ(seen.find(1), nullptr) << "no mount message without a medium";
    }
}

// The writer's status, check and erase slots as a host calls them: a ready drive and one
// without a medium answer their states; a complete disc has no session to write; a CD-R is
// not erased.
TEST_F(DiscThroughTheDllPair, TheWriterSlotsAnswerStatusCheckAndErase)
{
    constexpr int kGetDriveStatus = 20, kWriteDisc = 25, kEraseDisc = 26, kCanDiscBeWritten = 27;
    // Gives the CDWriter interface of drive i, which the caller must release, or null when the
    // drive or the query fails. The drive itself is given back here, so the writer has to live on
    // its own reference.
    auto writerOf = [&](std::int32_t i) {
        void* drive = callSlot<void*>(manager, 19, i);
        void* writer = nullptr;
        EXPECT_TRUE(drive && callSlot<bool>(drive, 2, std::int32_t(orbx::iid::CDWriter), &writer));
        if (drive)
            releaseSlot(drive);
        return writer;
    };
    // code is the error value that goes with the state: 0 for the ready drive, and for the empty
    // one the same -89 that a failed attach leaves as last error.
    struct Case {
        std::int32_t drive, state, code;
    };
    for (const Case c : {Case{0, 0, 0}, Case{2, 1, -89}}) {
        void* writer = writerOf(c.drive);
        ASSERT_NE(writer, nullptr);
        DriveStatus status{};
        callSlot<void>(writer, kGetDriveStatus, &status, std::int32_t(10000));
        EXPECT_EQ(status.state, c.state) << "drive " << c.drive;
        EXPECT_EQ(status.code, c.code) << "drive " << c.drive;
        releaseSlot(writer);
    }

    std::int32_t error = -1;
    void* complete = createDisc(1, 0, &error);
    ASSERT_NE(complete, nullptr);
    void* writer = writerOf(1);
    ASSERT_NE(writer, nullptr);
    WriteOptions options{};
    options.keepDisc = 1;
    // Emptied before each of the three calls, so that a number found afterwards cannot come from
    // the mount or from the call before.
    seen.all.clear();
    EXPECT_FALSE(callSlot<bool>(writer, kCanDiscBeWritten, complete, static_cast<const WriteOptions*>(&options),
                                std::uint32_t(0)));
    // Fatal, as the next line reads the message.
    ASSERT_NE(seen.find(-44), nullptr);
    EXPECT_EQ(seen.find(-44)->c1, 2);
    // The write is tried with the same disc and options the check has just refused. It fails as
    // well, but reports the refusal under a number of its own, -47.
    seen.all.clear();
    EXPECT_FALSE(callSlot<bool>(writer, kWriteDisc, complete, static_cast<const WriteOptions*>(&options)));
    EXPECT_NE(seen.find(-47), nullptr) << "the check failed";
    seen.all.clear();
    EXPECT_FALSE(callSlot<bool>(writer, kEraseDisc, complete, std::uint8_t(1)));
    // Message 78 and the refusal -62 are both expected of the one erase call, so the attempt is
    // announced even though it fails.
    ASSERT_NE(seen.find(78), nullptr);
    EXPECT_NE(seen.find(-62), nullptr) << "a CD-R is not rewritable";
    releaseSlot(writer);
    releaseSlot(complete);
}

// The erase creator's list as a host reaches it through the creator registry, emptied and
// given masks of its own through the raw slots, then tried on the enumerated drives' discs.
TEST_F(DiscThroughTheDllPair, ACreatorsListTestsTheDiscsAsAHostSetsItsMasks)
{
    constexpr int kIsSameDiscRequired = 3, kAcceptsDiscType = 5, kAcceptsDisc = 8, kAddMask = 9, kRemoveAllMasks = 10,
                  kSetSameDiscRequired = 12;
    // None of the project calls below takes a manager, so the one that holds the virtual drives is
    // handed over first.
    ASSERT_TRUE(dll.call<bool>("ORBX_Project_SetManager", manager));
    void* project = nullptr;
    ASSERT_TRUE(dll.call<bool>("ORBX_Project_CreateEraseProject", std::int32_t(orbx::iid::Project), &project));
    void* registry = nullptr;
    ASSERT_TRUE(dll.call<bool>("ORBX_Project_GetGlobalDiscImageCreatorFactory",
                               std::int32_t(orbx::iid::MultiDiscImageCreatorFactory), &registry));
    void* creator = callSlot<void*>(registry, 3, project, static_cast<void*>(nullptr));
    ASSERT_NE(creator, nullptr);
    void* list = callSlot<void*>(creator, 9);
    ASSERT_NE(list, nullptr);
    // Creator, registry and project all go before the list is used, so the rest of the case also
    // relies on the list living by its own reference.
    releaseSlot(creator);
    releaseSlot(registry);
    releaseSlot(project);

    // The query adds a second reference to the one from createDisc; the first is released and the
    // CDR pointer is what the caller owns. The result is null when either step fails.
    auto cdr = [&](std::int32_t drive) {
        std::int32_t error = -1;
        void* disc = createDisc(drive, 0, &error);
        void* asCdr = nullptr;
        EXPECT_TRUE(disc && callSlot<bool>(disc, 2, std::int32_t(orbx::iid::CDR), &asCdr)) << drive;
        if (disc)
            releaseSlot(disc);
        return asCdr;
    };
    void* blank = cdr(0);
    void* complete = cdr(1);
    // A second object for the disc in drive 1, so that the same-disc test further down cannot be
    // met by comparing pointers.
    void* completeAgain = cdr(1);
    void* appendable = cdr(3);
    ASSERT_TRUE(blank && complete && completeAgain && appendable);

    // The list comes with whatever its creator put in. Starting empty makes the answers below
    // depend on the masks added here alone, and an empty list accepts nothing.
    callSlot<void>(list, kRemoveAllMasks);
    EXPECT_FALSE(callSlot<bool>(list, kAcceptsDisc, blank, static_cast<void*>(nullptr))) << "no masks";
    // This mask gives no first name and "CD" as the second. All the discs tried are CD-Rs, yet
    // only the blank one passes.
    callSlot<void>(list, kAddMask, static_cast<const char*>(nullptr), "CD", std::int32_t(1), std::int32_t(1),
                   std::int32_t(-1), std::int64_t(-1));
    EXPECT_TRUE(callSlot<bool>(list, kAcceptsDisc, blank, static_cast<void*>(nullptr)));
    EXPECT_FALSE(callSlot<bool>(list, kAcceptsDisc, appendable, static_cast<void*>(nullptr))) << "holds data";
    EXPECT_FALSE(callSlot<bool>(list, kAcceptsDisc, complete, static_cast<void*>(nullptr)));

    // With the flag set and a second disc given, identity decides in place of the masks. The
    // complete disc, refused by the mask a moment ago, is now accepted beside its twin, while the
    // blank one, which the mask would take, is refused beside a disc from another drive.
    callSlot<void>(list, kSetSameDiscRequired, true);
    EXPECT_TRUE(callSlot<bool>(list, kIsSameDiscRequired));
    EXPECT_TRUE(callSlot<bool>(list, kAcceptsDisc, complete, completeAgain)) << "one disc, masks not asked";
    EXPECT_FALSE(callSlot<bool>(list, kAcceptsDisc, blank, complete)) << "two drives";
    // Removing the masks also clears the same-disc flag. A host that wants both an empty list and
    // the flag must therefore set the flag afterwards.
    callSlot<void>(list, kRemoveAllMasks);
    EXPECT_FALSE(callSlot<bool>(list, kIsSameDiscRequired));

    // The type is asked for in lower case and the mask below says "CD-RW"; the two still meet.
    void* name = callSlot<void*>(manager, 26, "cd-rw", std::int32_t(-1));
    ASSERT_NE(name, nullptr);
    callSlot<void>(list, kAddMask, "CD-RW", static_cast<const char*>(nullptr), std::int32_t(0), std::int32_t(-1),
                   std::int32_t(-1), std::int64_t(-1));
    EXPECT_TRUE(callSlot<bool>(list, kAcceptsDiscType, name, false));
    // Only the last argument differs from the call above, so the refusal comes from it and not
    // from the type's name.
    EXPECT_FALSE(callSlot<bool>(list, kAcceptsDiscType, name, true));
    releaseSlot(name);

    for (void* disc : {blank, complete, completeAgain, appendable})
        releaseSlot(disc);
    releaseSlot(list);
}

} // namespace
