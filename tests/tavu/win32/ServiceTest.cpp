// The Windows service object. Wine's service manager cannot be held in a pending state or
// given dependants, so the waiting and stopping rules run against a fake manager that replays
// scripted states on the library's fake clock; the real manager is asked only about a service
// that does not exist, through a debugger that collects what the object writes.
#include "tavu/win32/CService.h"

#include "tavu/String.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using tavu::String;
using tavu::win32::CService;
using tavu::win32::ServiceCalls;

namespace {

struct Step {
    DWORD state;
    DWORD waitHintMs;
};

// One scripted service: each status query takes the next step, the last one repeats.
struct FakeService {
    std::deque<Step> steps;
    std::deque<Step> afterStart{{SERVICE_START_PENDING, 0}, {SERVICE_RUNNING, 0}};
    std::deque<Step> afterStop{{SERVICE_STOPPED, 0}};
    DWORD startError = 0;
    std::vector<std::wstring> dependents;
};

std::int64_t fakeNowMicros = 0;
std::vector<std::uint32_t> fakeSleeps;

std::int64_t fakeClock() { return fakeNowMicros; }
void fakeSleep(std::uint32_t ms)
{
    fakeSleeps.push_back(ms);
    fakeNowMicros += std::int64_t{ms} * 1000;
}

class FakeManager : public ServiceCalls {
public:
    std::map<std::wstring, FakeService> services;
    // What happened, in order: "manager <access>", "open <name> <access>", "start <name>",
    // "stop <name>".
    std::vector<std::string> log;
    std::vector<std::wstring> texts;
    DWORD controlManagerError = 0;
    int openHandles = 0;

    SC_HANDLE openManager(DWORD access) override
    {
        log.push_back("manager " + std::to_string(access));
        if (access == SC_MANAGER_ALL_ACCESS && controlManagerError) return fail(controlManagerError);
        return newHandle(L"");
    }
    SC_HANDLE openService(SC_HANDLE, const wchar_t* name, DWORD access) override
    {
        log.push_back("open " + narrow(name) + " " + std::to_string(access));
        if (!services.count(name)) return fail(ERROR_SERVICE_DOES_NOT_EXIST);
        return newHandle(name);
    }
    bool closeHandle(SC_HANDLE handle) override
    {
        --openHandles;
        return handles_.erase(handle) == 1;
    }
    bool queryStatus(SC_HANDLE handle, SERVICE_STATUS_PROCESS& status) override
    {
        std::deque<Step>& steps = services.at(handles_.at(handle)).steps;
        const Step step = steps.front();
        if (steps.size() > 1) steps.pop_front();
        status = SERVICE_STATUS_PROCESS{};
        status.dwCurrentState = step.state;
        status.dwWaitHint = step.waitHintMs;
        return true;
    }
    bool start(SC_HANDLE handle) override
    {
        const std::wstring& name = handles_.at(handle);
        log.push_back("start " + narrow(name.c_str()));
        FakeService& service = services.at(name);
        if (service.startError) {
            SetLastError(service.startError);
            return false;
        }
        service.steps = service.afterStart;
        return true;
    }
    bool control(SC_HANDLE handle, DWORD code, SERVICE_STATUS& status) override
    {
        const std::wstring& name = handles_.at(handle);
        if (code != SERVICE_CONTROL_STOP) return false;
        log.push_back("stop " + narrow(name.c_str()));
        FakeService& service = services.at(name);
        service.steps = service.afterStop;
        status = SERVICE_STATUS{};
        // The control's own answer is the first step of the script.
        status.dwCurrentState = service.steps.front().state;
        status.dwWaitHint = service.steps.front().waitHintMs;
        if (service.steps.size() > 1) service.steps.pop_front();
        return true;
    }
    bool enumDependents(SC_HANDLE handle, DWORD, ENUM_SERVICE_STATUSW* buffer, DWORD size, DWORD& needed,
                        DWORD& count) override
    {
        const std::vector<std::wstring>& names = services.at(handles_.at(handle)).dependents;
        count = 0;
        if (names.empty()) return true;
        DWORD bytes = static_cast<DWORD>(names.size() * sizeof(ENUM_SERVICE_STATUSW));
        for (const std::wstring& name : names) bytes += static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t));
        needed = bytes;
        if (!buffer || size < bytes) {
            SetLastError(ERROR_MORE_DATA);
            return false;
        }
        auto* text = reinterpret_cast<wchar_t*>(buffer + names.size());
        for (const std::wstring& name : names) {
            name.copy(text, name.size());
            text[name.size()] = L'\0';
            buffer[count].lpServiceName = text;
            buffer[count].ServiceStatus.dwCurrentState = SERVICE_RUNNING;
            text += name.size() + 1;
            ++count;
        }
        return true;
    }
    void debugText(const wchar_t* text) override { texts.emplace_back(text); }

    bool logged(const std::string& entry) const
    {
        for (const std::string& e : log) {
            if (e == entry) return true;
        }
        return false;
    }
    std::size_t position(const std::string& entry) const
    {
        for (std::size_t i = 0; i < log.size(); ++i) {
            if (log[i] == entry) return i;
        }
        return log.size();
    }

private:
    static std::string narrow(const wchar_t* text) { return std::string(text, text + std::wcslen(text)); }
    SC_HANDLE fail(DWORD error)
    {
        SetLastError(error);
        return nullptr;
    }
    SC_HANDLE newHandle(const std::wstring& name)
    {
        SC_HANDLE handle = reinterpret_cast<SC_HANDLE>(static_cast<std::uintptr_t>(0x1000 + 4 * ++handleCount_));
        handles_[handle] = name;
        ++openHandles;
        return handle;
    }
    std::map<SC_HANDLE, std::wstring> handles_;
    int handleCount_ = 0;
};

const std::string ControlAccess = std::to_string(SC_MANAGER_ALL_ACCESS);

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakeNowMicros = 1'000'000'000;
        fakeSleeps.clear();
        previousClock_ = tavu::win32::setClockFunction(fakeClock);
        previousSleep_ = tavu::win32::setSleepFunction(fakeSleep);
    }
    void TearDown() override
    {
        tavu::win32::setClockFunction(previousClock_);
        tavu::win32::setSleepFunction(previousSleep_);
        EXPECT_EQ(fake.openHandles, 0) << "a handle was left open";
    }
    FakeService& service(const wchar_t* name, std::deque<Step> steps)
    {
        FakeService& s = fake.services[name];
        s.steps = std::move(steps);
        return s;
    }
    bool said(const std::wstring& text) const
    {
        for (const std::wstring& t : fake.texts) {
            if (t == text) return true;
        }
        return false;
    }

    FakeManager fake;

private:
    tavu::win32::ClockFunction previousClock_ = nullptr;
    tavu::win32::SleepFunction previousSleep_ = nullptr;
};

TEST_F(ServiceTest, PendingStateIsPolledAtATenthOfTheHintWithinBoundsUntilTheTimeOut)
{
    // The time-out 0 counts as 1000 ms; a poll that ends past it ends the wait.
    struct Case {
        DWORD waitHintMs;
        std::vector<std::uint32_t> sleeps;
    };
    const Case cases[] = {
        {20000, {2000}},
        {5000, {1000, 1000}},  // 1000 ms is not more than the time-out: one more poll
        {0, {1000, 1000}},
        {200000, {10000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waitHintMs);
        fakeSleeps.clear();
        fake.texts.clear();
        service(L"Svc", {{SERVICE_START_PENDING, c.waitHintMs}});
        CService svc(String("Svc"), fake);
        EXPECT_EQ(svc.getState(true, 0), static_cast<std::uint32_t>(SERVICE_START_PENDING));
        EXPECT_EQ(svc.getLastError(), 1053u);
        EXPECT_EQ(fakeSleeps, c.sleeps);
        EXPECT_TRUE(said(L"CService::GetRealServiceState -> QueryServiceStatusEx timed out (1053)\n"));
        EXPECT_TRUE(said(L"CService::getState (Svc) -> Returned: 2\n"));
    }
}

TEST_F(ServiceTest, PendingStateEndsWhenItSettlesOrStops)
{
    struct Case {
        std::deque<Step> steps;
        std::uint32_t state;
    };
    const Case cases[] = {
        {{{SERVICE_START_PENDING, 0}, {SERVICE_START_PENDING, 0}, {SERVICE_RUNNING, 0}}, SERVICE_RUNNING},
        {{{SERVICE_PAUSE_PENDING, 0}, {SERVICE_PAUSED, 0}}, SERVICE_PAUSED},
        {{{SERVICE_STOP_PENDING, 0}, {SERVICE_STOPPED, 0}}, SERVICE_STOPPED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        fakeSleeps.clear();
        service(L"Svc", c.steps);
        CService svc(String("Svc"), fake);
        EXPECT_EQ(svc.getState(true, 30000), c.state);
        EXPECT_EQ(svc.getLastError(), 0u);
        EXPECT_EQ(fakeSleeps.size(), c.steps.size() - 1);
    }
}

TEST_F(ServiceTest, StateWithoutWaitingAndRunStates)
{
    service(L"Svc", {{SERVICE_START_PENDING, 20000}});
    CService svc(String("Svc"), fake);
    EXPECT_EQ(svc.getState(false, 0), static_cast<std::uint32_t>(SERVICE_START_PENDING));
    EXPECT_EQ(svc.getRunState(), 2);
    EXPECT_TRUE(fakeSleeps.empty());
    EXPECT_EQ(svc.getLastError(), 0u);

    service(L"Svc", {{SERVICE_STOPPED, 0}});
    EXPECT_EQ(svc.getRunState(), 1);
    EXPECT_EQ(svc.getRunStateFlag(), 1);

    CService missing(String("Missing"), fake);
    EXPECT_EQ(missing.getRunState(), 0);
    EXPECT_EQ(missing.getLastError(), 1060u);
    EXPECT_TRUE(said(L"CService::getState -> OpenService failed (1060)\n"));
}

TEST_F(ServiceTest, StartOfARunningServiceOpensNothingForControl)
{
    service(L"Svc", {{SERVICE_RUNNING, 0}});
    CService svc(String("Svc"), fake);
    EXPECT_TRUE(svc.Start());
    EXPECT_FALSE(fake.logged("manager " + ControlAccess));
    EXPECT_FALSE(fake.logged("start Svc"));
    EXPECT_EQ(svc.getLastError(), 0u);
}

TEST_F(ServiceTest, StartOfAStoppedServiceWaitsForItToRun)
{
    service(L"Svc", {{SERVICE_STOPPED, 0}});
    CService svc(String("Svc"), fake);
    EXPECT_TRUE(svc.Start());
    EXPECT_TRUE(fake.logged("start Svc"));
    EXPECT_TRUE(said(L"CService::Start (Svc) -> success\n"));
    EXPECT_EQ(fakeSleeps, (std::vector<std::uint32_t>{1000}));
}

TEST_F(ServiceTest, StartOfAPausedServiceStopsItFirst)
{
    service(L"Svc", {{SERVICE_PAUSED, 0}});
    CService svc(String("Svc"), fake);
    EXPECT_TRUE(svc.Start());
    ASSERT_TRUE(fake.logged("stop Svc"));
    ASSERT_TRUE(fake.logged("start Svc"));
    EXPECT_LT(fake.position("stop Svc"), fake.position("start Svc"));
    EXPECT_TRUE(said(L"CService::Stop (Svc) -> success\n"));
    EXPECT_TRUE(said(L"CService::Start (Svc) -> success\n"));
}

TEST_F(ServiceTest, StartFailuresKeepTheErrorAndCloseTheHandles)
{
    FakeService& failing = service(L"Svc", {{SERVICE_STOPPED, 0}});
    failing.startError = ERROR_SERVICE_DISABLED;
    CService svc(String("Svc"), fake);
    EXPECT_FALSE(svc.Start());
    EXPECT_EQ(svc.getLastError(), static_cast<std::uint32_t>(ERROR_SERVICE_DISABLED));
    EXPECT_TRUE(said(L"CService::Start (Svc) -> can not start (1058)\n"));

    // Stopped at the first look, running by the second: someone else started it.
    service(L"Other", {{SERVICE_STOPPED, 0}, {SERVICE_RUNNING, 0}});
    CService other(String("Other"), fake);
    EXPECT_FALSE(other.Start());
    EXPECT_EQ(other.getLastError(), 1056u);
    EXPECT_TRUE(said(L"CService::Start (Other) -> service already running\n"));

    FakeService& slow = service(L"Slow", {{SERVICE_STOPPED, 0}});
    slow.afterStart = {{SERVICE_START_PENDING, 0}};
    CService slowService(String("Slow"), fake);
    EXPECT_FALSE(slowService.Start());
    EXPECT_EQ(slowService.getLastError(), 1053u);
    EXPECT_TRUE(said(L"CService::Start (Slow) -> start wait timeout\n"));
}

TEST_F(ServiceTest, OpenFailuresForControlNameStartAlsoForStop)
{
    service(L"Svc", {{SERVICE_RUNNING, 0}});
    fake.controlManagerError = ERROR_ACCESS_DENIED;
    CService svc(String("Svc"), fake);
    EXPECT_FALSE(svc.Stop());
    EXPECT_EQ(svc.getLastError(), static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(said(L"CService::Start -> OpenSCManager failed (5)\n"));
    EXPECT_FALSE(fake.logged("stop Svc"));
}

TEST_F(ServiceTest, StopStopsTheRunningDependantsFirst)
{
    FakeService& main = service(L"Svc", {{SERVICE_RUNNING, 0}});
    main.dependents = {L"DepA", L"DepB"};
    main.afterStop = {{SERVICE_STOP_PENDING, 3000}, {SERVICE_STOP_PENDING, 3000}, {SERVICE_STOPPED, 0}};
    service(L"DepA", {{SERVICE_RUNNING, 0}}).afterStop = {{SERVICE_STOP_PENDING, 700}, {SERVICE_STOPPED, 0}};
    service(L"DepB", {{SERVICE_RUNNING, 0}});
    CService svc(String("Svc"), fake);
    EXPECT_TRUE(svc.Stop());
    EXPECT_LT(fake.position("stop DepA"), fake.position("stop DepB"));
    EXPECT_LT(fake.position("stop DepB"), fake.position("stop Svc"));
    // The dependant's hint is slept as given, the service's own wait polls at least 1 s.
    EXPECT_EQ(fakeSleeps, (std::vector<std::uint32_t>{700, 1000}));
    EXPECT_TRUE(said(L"CService::Stop (Svc) -> success\n"));
}

TEST_F(ServiceTest, DependantsShareOneBudget)
{
    // A dependant that stays pending spends the 30 s; no sleep outlasts what is left of them,
    // whatever hint the dependant gives (INFINITE included). The second dependant is not
    // tried, the service still is.
    struct Case {
        DWORD waitHintMs;
        std::vector<std::uint32_t> sleeps;
    };
    const Case cases[] = {
        {20000, {20000, 10001}},
        {INFINITE, {30001}},
        {0x80000000u, {30001}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waitHintMs);
        fakeSleeps.clear();
        fake.log.clear();
        FakeService& main = service(L"Svc", {{SERVICE_RUNNING, 0}});
        main.dependents = {L"DepA", L"DepB"};
        service(L"DepA", {{SERVICE_RUNNING, 0}}).afterStop = {{SERVICE_STOP_PENDING, c.waitHintMs}};
        service(L"DepB", {{SERVICE_RUNNING, 0}});
        CService svc(String("Svc"), fake);
        EXPECT_TRUE(svc.Stop());
        EXPECT_EQ(fakeSleeps, c.sleeps);
        EXPECT_FALSE(fake.logged("stop DepB"));
        EXPECT_TRUE(fake.logged("stop Svc"));
    }
}

TEST_F(ServiceTest, StopOfAStoppedServiceDoesNothing)
{
    service(L"Svc", {{SERVICE_STOPPED, 0}});
    CService svc(String("Svc"), fake);
    EXPECT_TRUE(svc.Stop());
    EXPECT_FALSE(fake.logged("manager " + ControlAccess));

    FakeService& stuck = service(L"Stuck", {{SERVICE_RUNNING, 0}});
    stuck.afterStop = {{SERVICE_STOP_PENDING, 0}};
    CService stuckService(String("Stuck"), fake);
    EXPECT_FALSE(stuckService.Stop());
    EXPECT_EQ(stuckService.getLastError(), 1053u);
    EXPECT_TRUE(said(L"CService::Stop (Stuck) -> stop wait timeout\n"));
}

// The real service manager, watched by the tests' debugger: the test program runs again as
// the debugger's child and only asks the manager there.
constexpr const wchar_t* ChildVariable = L"ORBX_SERVICE_DEBUG_CHILD";

std::wstring besideThisProgram(const wchar_t* name)
{
    wchar_t path[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    std::wstring text(path);
    return text.substr(0, text.find_last_of(L"\\/") + 1) + name;
}

std::wstring thisProgram()
{
    wchar_t path[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    return path;
}

TEST(ServiceDebuggerTest, MissingServiceReportsTheOpenFailureToTheDebugger)
{
    if (GetEnvironmentVariableW(ChildVariable, nullptr, 0) != 0) {
        CService svc(String("NoSuchService"));
        EXPECT_EQ(svc.getRunState(), 0);
        EXPECT_EQ(svc.getLastError(), 1060u);
        return;
    }
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    const std::wstring output = std::wstring(folder) + L"orbx-debug-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    DeleteFileW(output.c_str());
    const std::wstring harness = besideThisProgram(L"tavu_debug_harness.exe");
    std::wstring commandLine = L"\"" + harness + L"\" \"" + output + L"\" \"" + thisProgram()
                               + L"\" --gtest_filter=ServiceDebuggerTest.MissingServiceReportsTheOpenFailureToTheDebugger";
    SetEnvironmentVariableW(ChildVariable, L"1");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const BOOL started =
        CreateProcessW(harness.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info);
    SetEnvironmentVariableW(ChildVariable, nullptr);
    ASSERT_TRUE(started) << GetLastError();
    const DWORD waited = WaitForSingleObject(info.hProcess, 120000);
    DWORD exitCode = 0;
    GetExitCodeProcess(info.hProcess, &exitCode);
    if (waited != WAIT_OBJECT_0) TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    ASSERT_EQ(waited, WAIT_OBJECT_0);
    EXPECT_EQ(exitCode, 0u) << "the child's own checks failed";

    std::ifstream file(output.c_str(), std::ios::binary);
    std::stringstream texts;
    texts << file.rdbuf();
    file.close();
    DeleteFileW(output.c_str());
    EXPECT_NE(texts.str().find("CService::getState -> OpenService failed (1060)\n"), std::string::npos) << texts.str();
}

} // namespace
