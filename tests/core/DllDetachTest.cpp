// What process detach does with a manager the host never cleaned up: FreeLibrary destroys
// it; the end of the process leaves it to the system, since tearing down there runs under
// the loader lock.
#include "OrbxDll.h"

#include "orbx/IFeedback.h"

#include <fstream>
#include <string>

using orbxtest::callSlot;

namespace {

// A host feedback that notes its last release in a file, so that a parent process can see
// whether the manager was destroyed.
class MarkingFeedback final : public orbx::IFeedback {
public:
    explicit MarkingFeedback(std::string marker) : marker_(std::move(marker)) {}
    std::int32_t AddRef() override { return ++count; }
    std::int32_t Release() override
    {
        if (--count == 1 && !marker_.empty())
            std::ofstream(marker_) << "released";
        return count;
    }
    bool QueryInterface(std::int32_t, void** out) override { *out = nullptr; return false; }
    bool OnMessage(orbx::IInterface*, std::int32_t, std::int32_t, std::int32_t, orbx::IProperties*) override { return true; }
    bool OnProgress(orbx::IInterface*, std::int32_t, std::int32_t) override { return true; }
    bool OnProgress2(orbx::IInterface*, std::int32_t, std::int32_t) override { return true; }
    bool IsAborted(orbx::IInterface*, std::int32_t) override { return false; }
    bool OnSpeed(orbx::IInterface*, std::int32_t, std::uint64_t) override { return true; }
    void DeletingDestructor(std::uint32_t) override {}

    std::int32_t count = 1;

private:
    std::string marker_;
};

// The manager with the feedback installed, in a library the caller frees itself.
HMODULE loadWithManager(MarkingFeedback& feedback)
{
    HMODULE dll = LoadLibraryW(L"orbx.dll");
    auto create = reinterpret_cast<bool (*)(std::int32_t, void**)>(
        reinterpret_cast<void*>(GetProcAddress(dll, "ORBX_CreateManager")));
    void* manager = nullptr;
    if (!create || !create(1, &manager))
        return dll;
    callSlot<bool>(manager, 3, static_cast<orbx::IFeedback*>(&feedback), static_cast<const std::uint8_t*>(nullptr));
    orbxtest::releaseSlot(manager);
    return dll;
}

TEST(DllDetach, FreeLibraryDestroysALeftoverManager)
{
    MarkingFeedback feedback("");
    HMODULE dll = loadWithManager(feedback);
    ASSERT_NE(dll, nullptr);
    ASSERT_EQ(feedback.count, 2);
    FreeLibrary(dll);
    EXPECT_EQ(feedback.count, 1);
}

std::wstring besideThisProgram(const wchar_t* name)
{
    wchar_t exe[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path(exe, n);
    return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

// The host program orbx_detach_child ends its process with a manager and a last error whose
// parameters hold an object of its own: neither is torn down at exit.
TEST(DllDetach, ProcessExitLeavesTheManagerAndTheLastErrors)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring stem = std::wstring(temp) + L"orbx-detach-" + std::to_wstring(GetCurrentProcessId());
    std::wstring feedbackMarker = stem + L"-feedback.txt", heldMarker = stem + L"-held.txt";
    DeleteFileW(feedbackMarker.c_str());
    DeleteFileW(heldMarker.c_str());
    std::wstring child = besideThisProgram(L"orbx_detach_child.exe");
    std::wstring command = L"\"" + child + L"\" \"" + feedbackMarker + L"\" \"" + heldMarker + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(child.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        << GetLastError();
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(GetFileAttributesW(feedbackMarker.c_str()), INVALID_FILE_ATTRIBUTES) << "the manager was torn down at exit";
    EXPECT_EQ(GetFileAttributesW(heldMarker.c_str()), INVALID_FILE_ATTRIBUTES)
        << "the last-error table was torn down at exit";
    DeleteFileW(feedbackMarker.c_str());
    DeleteFileW(heldMarker.c_str());
}

} // namespace
