#include "core/CDebugFeedback_Impl.h"

#include "core/CString_Impl.h"
#include "core/CodePage.h"
#include "core/MessageFormatter.h"
#include "core/MessageTable.h"
#include "orbx/IProperties.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "core/Win32.h"

#include "tavu/win32/clock.h"

#include <new>
#include <string>

namespace orbx {

namespace {

IString* ansiName(const char* name)
{
    return CString_Impl::fromNarrow(name, static_cast<std::uint32_t>(CodePage::Ansi), kToTerminator);
}

// The message's text with its placeholders filled, in UTF-8, as the manager's FormatMessage
// gives it; false when memory runs out.
bool formatMessage(std::int32_t messageId, IProperties* parameters, std::string& out)
{
    try {
        Ref<IString> table = Ref<IString>::adopt(ansiName(messageEntry(messageId).text));
        if (!table)
            return false;
        const std::wstring filled = FillMessagePlaceholders(table->GetW(), parameters);
        Ref<IString> text = Ref<IString>::adopt(CString_Impl::fromWide(
            filled.c_str(), static_cast<std::uint32_t>(CodePage::Utf8), static_cast<std::int32_t>(filled.size())));
        if (!text)
            return false;
        out = text->GetA();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace

CDebugFeedback_Impl::CDebugFeedback_Impl()
    : lastErrorName_(ansiName("LASTERROR")), fileNameName_(ansiName("FILENAME")), messageName_(ansiName("MESSAGE"))
{
}

CDebugFeedback_Impl::~CDebugFeedback_Impl()
{
    for (IString* s : {lastErrorName_, fileNameName_, messageName_})
        if (s)
            s->Release();
}

void CDebugFeedback_Impl::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CDebugFeedback_Impl();
}

bool CDebugFeedback_Impl::outputIsRead()
{
    if (IsDebuggerPresent())
        return true;
    // Looking for the monitor is a trip to the system as costly as a write, and messages
    // come by the thousand a second (three for every read of a transfer buffer): the answer
    // holds for a while, and a monitor found that much later is one started that much later.
    const std::int64_t now = tavu::win32::currentTimeMicros();
    const std::int64_t lookedAt = monitorLookedAt_.load();
    if (lookedAt != INT64_MIN && now >= lookedAt && now - lookedAt < kMonitorLookMicros)
        return monitorFound_.load();
    HANDLE buffer = OpenFileMappingW(FILE_MAP_READ, FALSE, L"DBWIN_BUFFER");
    if (buffer)
        CloseHandle(buffer);
    monitorFound_ = buffer != nullptr;
    monitorLookedAt_ = now;
    return buffer != nullptr;
}

bool CDebugFeedback_Impl::OnMessage(IInterface*, std::int32_t, std::int32_t, std::int32_t messageId,
                                    IProperties* parameters)
{
    // Text that nobody reads is neither formatted nor written.
    if (!outputIsRead())
        return true;
    std::string text;
    if (formatMessage(messageId, parameters, text)) {
        OutputDebugStringA(text.c_str());
        OutputDebugStringA("\n");
    }
    if (!parameters)
        return true;
    std::int32_t lastError = 0;
    if (lastErrorName_ && parameters->GetInt(lastErrorName_, &lastError)) {
        char* systemText = nullptr;
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(lastError), 0, reinterpret_cast<char*>(&systemText), 0, nullptr);
        OutputDebugStringA("LastError:");
        if (systemText) {
            OutputDebugStringA(systemText);
            LocalFree(systemText);
        }
        OutputDebugStringA("\n");
    }
    for (auto [name, prefix] : {std::pair{fileNameName_, "File:"}, std::pair{messageName_, ""}}) {
        IInterface* value = nullptr;
        if (!name || !parameters->GetInterface(name, &value))
            continue;
        Ref<IInterface> held = Ref<IInterface>::adopt(value);
        if (Ref<IString> s = queryAs<IString>(value, iid::String)) {
            OutputDebugStringA(prefix);
            OutputDebugStringA(s->GetA());
            OutputDebugStringA("\n");
        }
    }
    return true;
}

bool CDebugFeedback_Impl::OnProgress(IInterface*, std::int32_t, std::int32_t) { return true; }
bool CDebugFeedback_Impl::OnProgress2(IInterface*, std::int32_t, std::int32_t) { return true; }
bool CDebugFeedback_Impl::IsAborted(IInterface*, std::int32_t) { return false; }
bool CDebugFeedback_Impl::OnSpeed(IInterface*, std::int32_t, std::uint64_t) { return false; }

} // namespace orbx
