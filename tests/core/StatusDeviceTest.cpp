// The manager as status device and registry of status devices, forwarding to the host's
// feedback; and its default feedback, which writes to the debugger output.
#include <windows.h>

#include "core/CDebugFeedback_Impl.h"
#include "core/CManager_Impl.h"
#include "core/CProperties_Impl.h"
#include "orbx/IFeedback.h"
#include "orbx/InterfaceNumbers.h"
#include "core/MessageReport.h"
#include "core/OptionalWin32Entry.h"
#include "orbx/OrbxExports.h"
#include "orbx/IString.h"
#include "orbx/Ref.h"

#include "tavu/IMemoryBlock.h"
#include "tavu/win32/clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace orbx;

namespace {

struct Call {
    std::string what;
    IInterface* drive;
    std::int32_t a, b, c;
};

class RecordingFeedback final : public IFeedback {
public:
    std::int32_t AddRef() override { return ++count; }
    std::int32_t Release() override { return --count; }
    bool QueryInterface(std::int32_t n, void** out) override
    {
        *out = (n == 0 || n == iid::Feedback) ? this : nullptr;
        if (*out)
            AddRef();
        return *out != nullptr;
    }
    bool OnMessage(IInterface* drive, std::int32_t c1, std::int32_t c2, std::int32_t id, IProperties*) override
    {
        calls.push_back({"message", drive, c1, c2, id});
        return true;
    }
    bool OnProgress(IInterface* drive, std::int32_t kind, std::int32_t percent) override
    {
        calls.push_back({"progress", drive, kind, percent, 0});
        return true;
    }
    bool OnProgress2(IInterface* drive, std::int32_t kind, std::int32_t percent) override
    {
        calls.push_back({"progress2", drive, kind, percent, 0});
        return true;
    }
    bool IsAborted(IInterface* drive, std::int32_t kind) override
    {
        calls.push_back({"aborted", drive, kind, 0, 0});
        return abort;
    }
    bool OnSpeed(IInterface* drive, std::int32_t kind, std::uint64_t) override
    {
        calls.push_back({"speed", drive, kind, 0, 0});
        return true;
    }
    void DeletingDestructor(std::uint32_t) override {}

    std::int32_t count = 1;
    bool abort = false;
    std::vector<Call> calls;
};

// A drive-like status device: answers 19 for itself and 5 with its drive side.
class FakeDevice final : public IStatusDevice {
public:
    std::int32_t AddRef() override { return ++count; }
    std::int32_t Release() override { return --count; }
    bool QueryInterface(std::int32_t n, void** out) override
    {
        if (n == iid::Drive && onDriveQuery)
            onDriveQuery();
        *out = n == iid::StatusDevice ? static_cast<void*>(this) : n == iid::Drive ? static_cast<void*>(&driveSide) : nullptr;
        if (*out)
            AddRef();
        return *out != nullptr;
    }
    void SetClassFilter(std::int32_t c, std::uint8_t v) override { filterCalls.push_back({c, v}); }
    std::uint8_t GetClassFilter(std::int32_t) override { return 0; }
    bool IsFiltered(std::int32_t) override { return false; }
    void Message(std::int32_t, std::int32_t, std::int32_t, IProperties*) override {}
    void SetProgress(std::int32_t, std::int32_t) override {}
    void SetProgress2(std::int32_t, std::int32_t) override {}
    bool IsAborted(std::int32_t) override { return false; }
    IProperties* CreateProperties() override { return new CProperties_Impl; }
    void SetSpeed(std::int32_t, std::uint64_t) override {}

    struct DriveSide : IInterface {
        explicit DriveSide(FakeDevice* o) : owner(o) {}
        FakeDevice* owner;
        std::int32_t AddRef() override { return owner->AddRef(); }
        std::int32_t Release() override { return owner->Release(); }
        bool QueryInterface(std::int32_t, void**) override { return false; }
    } driveSide{this};

    std::int32_t count = 1;
    std::vector<std::pair<std::int32_t, std::uint8_t>> filterCalls;
    // Runs when the manager asks for the drive side, in the middle of a forward.
    std::function<void()> onDriveQuery;
};

class StatusDevices : public ::testing::Test {
protected:
    void TearDown() override { manager->Release(); }

    IStatusDevice* sd() { return static_cast<IStatusDevice*>(manager); }
    IStatusDeviceManager* sdm() { return static_cast<IStatusDeviceManager*>(manager); }
    IManager* im() { return static_cast<IManager*>(manager); }

    RecordingFeedback feedback;
    CManager_Impl* manager = new CManager_Impl(&feedback, nullptr);
};

TEST_F(StatusDevices, ClassFiltersDecideWhatReachesTheFeedback)
{
    sd()->SetClassFilter(0, 1);
    EXPECT_TRUE(sd()->IsFiltered(-19));
    EXPECT_FALSE(sd()->IsFiltered(42));
    EXPECT_TRUE(sd()->IsFiltered(-200)) << "an id outside the table counts as an error";
    sd()->Message(19, 1, -19, nullptr);
    sd()->Message(19, 1, 42, nullptr);
    ASSERT_EQ(feedback.calls.size(), 1u);
    EXPECT_EQ(feedback.calls[0].c, 42);
    EXPECT_EQ(feedback.calls[0].drive, nullptr) << "the manager's own messages carry no drive";
    EXPECT_EQ(feedback.calls[0].a, 19);
    EXPECT_EQ(feedback.calls[0].b, 1);
}

TEST_F(StatusDevices, ClassIndexesOutsideZeroToFourWriteNothing)
{
    FakeDevice device;
    sdm()->AddStatusDevice(&device);
    device.filterCalls.clear();
    for (std::int32_t c : {-1, 5, 1000}) {
        sd()->SetClassFilter(c, 1);
        EXPECT_EQ(sd()->GetClassFilter(c), 0) << c;
    }
    EXPECT_TRUE(device.filterCalls.empty());
    for (std::int32_t c = 0; c < 5; ++c)
        EXPECT_EQ(sd()->GetClassFilter(c), 0) << c;
    sdm()->RemoveStatusDevice(&device);
}

TEST_F(StatusDevices, RegisteredDevicesFollowTheFilters)
{
    sd()->SetClassFilter(3, 1);
    FakeDevice device;
    sdm()->AddStatusDevice(&device);
    sdm()->AddStatusDevice(&device);
    using Calls = std::vector<std::pair<std::int32_t, std::uint8_t>>;
    EXPECT_EQ(device.filterCalls, (Calls{{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 0}}));
    device.filterCalls.clear();
    const std::uint8_t filters[5] = {1, 0, 0, 0, 0};
    EXPECT_TRUE(im()->SetFeedback(&feedback, filters));
    EXPECT_EQ(device.filterCalls.size(), 5u);
    EXPECT_EQ(device.filterCalls[0], (std::pair<std::int32_t, std::uint8_t>{0, 1}));
    EXPECT_EQ(sdm()->RemoveStatusDevice(&device), 1);
    EXPECT_EQ(sdm()->RemoveStatusDevice(&device), 0);
    EXPECT_EQ(device.count, 1) << "registration holds no reference";
}

TEST_F(StatusDevices, ForwardedReportsNameTheSendersDrive)
{
    FakeDevice device;
    feedback.abort = true;
    sdm()->Message(&device, 7, 8, 33, nullptr);
    sdm()->SetProgress(&device, 3, 50);
    sdm()->SetProgress2(nullptr, 3, 60);
    EXPECT_TRUE(sdm()->IsAborted(&device, 3));
    sdm()->SetSpeed(&device, 1, 0);
    ASSERT_EQ(feedback.calls.size(), 5u);
    EXPECT_EQ(feedback.calls[0].drive, &device.driveSide);
    EXPECT_EQ(feedback.calls[1].what, "progress");
    EXPECT_EQ(feedback.calls[1].b, 50);
    EXPECT_EQ(feedback.calls[2].drive, nullptr);
    EXPECT_EQ(feedback.calls[4].what, "speed");
    EXPECT_EQ(device.count, 1) << "each drive reference was released";
}

// A worker's report that is on its way while the host changes the feedback goes to the
// feedback it found: here the change comes while the manager asks the sender for its drive.
TEST_F(StatusDevices, AReportOnItsWayWhenTheFeedbackChangesReachesTheOneItFound)
{
    FakeDevice device;
    device.onDriveQuery = [&] { im()->SetFeedback(nullptr, nullptr); };
    const std::vector<std::pair<const char*, std::function<void()>>> forwards = {
        {"progress", [&] { sdm()->SetProgress(&device, 3, 50); }},
        {"progress2", [&] { sdm()->SetProgress2(&device, 3, 60); }},
        {"aborted", [&] { sdm()->IsAborted(&device, 3); }},
        {"speed", [&] { sdm()->SetSpeed(&device, 1, 0); }},
        {"message", [&] { sdm()->Message(&device, 7, 8, 33, nullptr); }},
    };
    for (const auto& [what, forward] : forwards) {
        feedback.calls.clear();
        ASSERT_TRUE(im()->SetFeedback(&feedback, nullptr));
        forward();
        ASSERT_EQ(feedback.calls.size(), 1u) << what;
        EXPECT_EQ(feedback.calls[0].what, what);
        EXPECT_EQ(im()->GetFeedback(), nullptr) << what;
    }
    EXPECT_EQ(feedback.count, 1) << "each feedback the manager held was released";
}

TEST_F(StatusDevices, WithoutFeedbackEverythingIsDropped)
{
    EXPECT_TRUE(im()->SetFeedback(nullptr, nullptr));
    EXPECT_EQ(im()->GetFeedback(), nullptr);
    EXPECT_FALSE(sd()->IsAborted(3));
    sd()->Message(19, 1, 42, nullptr);
    sd()->SetProgress(3, 10);
    EXPECT_TRUE(feedback.calls.empty());
    EXPECT_EQ(feedback.count, 1) << "the old feedback was released";
}

TEST_F(StatusDevices, EachCreatePropertiesIsANewEmptySet)
{
    Ref<IProperties> a = Ref<IProperties>::adopt(sd()->CreateProperties());
    Ref<IProperties> b = Ref<IProperties>::adopt(sd()->CreateProperties());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->GetPropertyCount(), 0);
}

TEST_F(StatusDevices, ReportingOrderSendsThenRecordsTheLastError)
{
    reportMessage(sd(), 19, 1, -19, {{"LASTERROR", PropertyType::Int, 5}});
    ASSERT_EQ(feedback.calls.size(), 1u);
    EXPECT_EQ(ORBX_GetLastError(), -19);
    Ref<IProperties> p = Ref<IProperties>::adopt(ORBX_GetLastErrorProperties());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetPropertyCount(), 2);
    Ref<IString> first = Ref<IString>::adopt(p->GetPropertyName(0));
    EXPECT_STREQ(first->GetA(), "%_LASTERROR%");

    // A filtered error still leaves its parameters as the last error.
    sd()->SetClassFilter(0, 1);
    reportMessage(sd(), 19, 1, -24, {{"BLOCKS", PropertyType::Int, 3}});
    EXPECT_EQ(feedback.calls.size(), 1u);
    EXPECT_EQ(ORBX_GetLastError(), -24);
    p = Ref<IProperties>::adopt(ORBX_GetLastErrorProperties());
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->Has("BLOCKS"));
    ORBX_SetLastError(0, nullptr);
}

TEST(ManagerObject, DrivesListsAreEmptyAndIndexesAreChecked)
{
    auto* m = new CManager_Impl(nullptr, nullptr);
    IManager* im = m;
    EXPECT_EQ(im->GetWriterCount(), 0);
    EXPECT_EQ(im->GetReaderCount(), 0);
    EXPECT_EQ(im->GetDriveCount(), 0);
    for (std::int32_t i : {-1, 0, 5}) {
        EXPECT_EQ(im->GetWriter(i), nullptr);
        EXPECT_EQ(im->GetReader(i), nullptr);
        EXPECT_EQ(im->GetDrive(i), nullptr);
    }
    im->ReleaseAllDevices();
    EXPECT_EQ(im->GetDriveCount(), 0);
    EXPECT_EQ(im->Release(), 0);
}

TEST(ManagerObject, TemporaryFolderAndFileComeFromTheSystem)
{
    OptionalWin32Entry::instance().resolve();
    // A folder of this test's own as the system's temporary folder: in the shared one another
    // process may be given the deleted file's name meanwhile, and the second delete would
    // then take that file.
    char system[MAX_PATH];
    ASSERT_NE(GetTempPathA(sizeof system, system), 0u);
    std::string own;
    for (unsigned n = GetTickCount();; ++n) {
        own = std::string(system) + "orbx_tempfile_" + std::to_string(n);
        if (CreateDirectoryA(own.c_str(), nullptr))
            break;
        ASSERT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    }
    char saved[MAX_PATH] = {};
    const bool hadTmp = GetEnvironmentVariableA("TMP", saved, sizeof saved) != 0;
    SetEnvironmentVariableA("TMP", (own + "\\").c_str());
    struct Restore {
        std::string folder;
        bool had;
        const char* value;
        ~Restore()
        {
            SetEnvironmentVariableA("TMP", had ? value : nullptr);
            RemoveDirectoryA(folder.c_str());
        }
    } restore{own, hadTmp, saved};
    auto* m = new CManager_Impl(nullptr, nullptr);
    IManager* im = m;
    Ref<IString> folder = Ref<IString>::adopt(im->GetTempFolder());
    Ref<IString> file = Ref<IString>::adopt(im->GetTempFileName());
    ASSERT_TRUE(folder && file);
    EXPECT_EQ(std::string(file->GetA()).rfind(folder->GetA(), 0), 0u);
    EXPECT_EQ(std::string(folder->GetA()).rfind(own, 0), 0u) << "the folder GetTempPath names";
    EXPECT_NE(GetFileAttributesA(file->GetA()), INVALID_FILE_ATTRIBUTES) << "an empty file was made";
    EXPECT_TRUE(im->DeleteTempFile());
    EXPECT_FALSE(im->DeleteTempFile()) << "a missing file is no success";
    EXPECT_EQ(im->Release(), 0);
}

// Debugger output as Wine raises it: DBG_PRINTEXCEPTION_C with the text's length and address.
std::string gDebugOutput;

LONG CALLBACK captureDebugOutput(EXCEPTION_POINTERS* info)
{
    if (info->ExceptionRecord->ExceptionCode == DBG_PRINTEXCEPTION_C) {
        const auto* rec = info->ExceptionRecord;
        gDebugOutput.append(reinterpret_cast<const char*>(rec->ExceptionInformation[1]),
                            std::size_t(rec->ExceptionInformation[0]) - 1);
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

// The library's clock for the feedback's look for a monitor.
std::int64_t gNow = 0;
std::int64_t fakeNow() { return gNow; }

// A debug-output monitor as far as a writer can see one: its shared buffer exists.
class Monitor {
public:
    Monitor() : buffer_(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, L"DBWIN_BUFFER")) {}
    ~Monitor()
    {
        if (buffer_)
            CloseHandle(buffer_);
    }
    bool running() const { return buffer_ != nullptr; }

private:
    HANDLE buffer_;
};

// One case, not several: the monitor's buffer is a name that every process of the run sees.
TEST(DebugFeedback, IsTheDefaultAndWritesTheMessageWithItsFileAndSystemTextOnlyWhileTheOutputIsRead)
{
    ASSERT_FALSE(IsDebuggerPresent()) << "the run is not debugged";
    auto previousClock = tavu::win32::setClockFunction(fakeNow);
    gNow = 1000000000;
    auto* m = new CManager_Impl(nullptr, nullptr);
    IManager* im = m;
    Ref<IFeedback> feedback = Ref<IFeedback>::adopt(im->GetFeedback());
    ASSERT_TRUE(feedback);
    EXPECT_FALSE(feedback->IsAborted(nullptr, 3));

    Ref<IProperties> p = Ref<IProperties>::adopt(new CProperties_Impl);
    Ref<IString> name = Ref<IString>::adopt(im->CreateString("C:\\x.bin", -1));
    p->SetProperty("FILENAME", static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(name.get())), 4);
    p->SetProperty("LASTERROR", 5, 1);
    PVOID handler = AddVectoredExceptionHandler(1, captureDebugOutput);
    const auto written = [&] {
        gDebugOutput.clear();
        EXPECT_TRUE(feedback->OnMessage(nullptr, 19, 1, -19, p.get()));
        return gDebugOutput;
    };

    EXPECT_EQ(written(), "") << "nobody reads the output";
    std::string seen;
    {
        Monitor monitor;
        ASSERT_TRUE(monitor.running());
        EXPECT_EQ(written(), "") << "the last look holds for its time";
        gNow += CDebugFeedback_Impl::kMonitorLookMicros;
        seen = written();
        gNow += CDebugFeedback_Impl::kMonitorLookMicros - 1;
        EXPECT_EQ(written(), seen) << "a monitor once found is written to while the look holds";
    }
    EXPECT_EQ(written(), seen) << "the monitor's end is seen at the next look";
    gNow += 1;
    EXPECT_EQ(written(), "");
    gNow -= 10 * CDebugFeedback_Impl::kMonitorLookMicros;
    {
        Monitor monitor;
        EXPECT_EQ(written(), seen) << "a clock that went back looks again";
    }
    // A host may hold the feedback longer than the manager, which it does not keep alive.
    EXPECT_EQ(im->Release(), 0) << "the default feedback does not keep its manager alive";
    gNow += 10 * CDebugFeedback_Impl::kMonitorLookMicros;
    {
        Monitor monitor;
        EXPECT_EQ(written(), seen) << "after the manager's end";
    }
    feedback.reset();
    RemoveVectoredExceptionHandler(handler);
    tavu::win32::setClockFunction(previousClock);

    if (seen.empty())
        GTEST_SKIP() << "this system does not raise debugger output as an exception";
    EXPECT_EQ(seen.rfind("FileIO Error\nLastError:", 0), 0u) << seen;
    EXPECT_NE(seen.find("\nFile:C:\\x.bin\n"), std::string::npos) << seen;
}

} // namespace

namespace {

TEST(ManagerObject, AlwaysHasAMemoryManager)
{
    auto* m = new CManager_Impl(nullptr, nullptr);
    IManager* im = m;
    tavu::IMemoryManager* first = im->GetMemoryManager();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->allocate(100));
    im->SetMemoryManager(nullptr);
    ASSERT_NE(im->GetMemoryManager(), nullptr);
    EXPECT_TRUE(im->GetMemoryManager()->allocate(10));
    EXPECT_EQ(im->Release(), 0);
}

} // namespace
