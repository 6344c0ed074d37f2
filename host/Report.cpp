#include "host/Report.h"

#include "host/Commands.h"
#include "host/Interruption.h"
#include "host/OrbxLibrary.h"

#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/MessageId.h"
#include "orbx/Ref.h"

#include <windows.h>

#include <algorithm>
#include <iterator>

namespace host {

namespace {

// The library's file error, and the zero backup's report that a file's data failed.
constexpr std::int32_t kFileError = -19;
constexpr std::int32_t kSourceFailed = -64;

// Warnings about what the image holds, which the user must hear of although the image is made.
// A VIDEO_TS folder the DVD-video layout cannot place is laid out plainly, and the layout says
// why; when it stops the build instead, the same id is the thread's last error.
constexpr std::int32_t kShownWarnings[] = {
    orbx::MessageId::IsoFolderTooDeep,
    orbx::MessageId::DvdVideoNotComplete,
    orbx::MessageId::DvdVideoBupMissing,
    orbx::MessageId::DvdVideoVobMissing,
    orbx::MessageId::DvdVideoIoError,
    orbx::MessageId::DvdVideoSyntaxError,
    orbx::MessageId::DvdVideoInvalidIfoData,
    orbx::MessageId::DvdVideoBupStartSectorMismatch,
    orbx::MessageId::DvdVideoVmgSize,
    orbx::MessageId::DvdVideoIfoStartSectorZero,
    orbx::MessageId::DvdVideoIfoSizeMismatch,
    orbx::MessageId::DvdVideo32kOffset,
    orbx::MessageId::DvdVideoTitleSetStartMismatch,
};
constexpr std::int32_t kDriveText = 59;

// The drive's plain texts are diagnostics, save one that says a command was given up without
// the drive's answer: the library reports no sense after it, so it is why the step failed.
std::string unansweredCommand(orbx::IProperties* parameters)
{
    orbx::IInterface* message = nullptr;
    if (!parameters || !parameters->GetInterfaceA("MESSAGE", &message) || !message)
        return {};
    std::string text = static_cast<orbx::IString*>(message)->GetA();
    message->Release();
    if (text.rfind("SCSI TIMEOUT occurred:", 0) != 0 && text.rfind("SCSI WAIT FAILED:", 0) != 0)
        return {};
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

bool isConsole(DWORD which)
{
    HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    return handle && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// A redirected stream (a file, a pipe, NUL) gets no progress: its reader wants lines.
std::FILE* progressStream()
{
    if (isConsole(STD_OUTPUT_HANDLE))
        return stdout;
    if (isConsole(STD_ERROR_HANDLE))
        return stderr;
    return nullptr;
}

// The full path of a name, which may be in extended-length form. Only the folder part is
// resolved: resolving drops a trailing dot or blank of the last name, which is just what
// keeps Windows from opening some files the walk found.
std::wstring wholePath(std::wstring path)
{
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        path = L"\\\\" + path.substr(8);
    else if (path.compare(0, 4, L"\\\\?\\") == 0)
        path.erase(0, 4);
    const std::size_t cut = path.find_last_of(L"\\/");
    if (cut == std::wstring::npos)
        return path;
    const std::wstring folder = path.substr(0, cut + 1);
    const DWORD size = GetFullPathNameW(folder.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(folder.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size)
        return path;
    full.resize(length);
    if (full.back() != L'\\')
        full += L'\\';
    return full + path.substr(cut + 1);
}

std::wstring upper(std::wstring text)
{
    if (!text.empty())
        CharUpperBuffW(text.data(), DWORD(text.size()));
    return text;
}

} // namespace

Report::Report(const OrbxLibrary& library) : library_(library), line_(progressStream())
{
    Interruption::follow(&line_);
}

Report::~Report() { Interruption::follow(nullptr); }

void Report::message(std::int32_t id, orbx::IProperties* parameters)
{
    if (std::find(std::begin(kShownWarnings), std::end(kShownWarnings), id) != std::end(kShownWarnings)) {
        std::string text = library_.messageText(id, parameters);
        std::lock_guard<std::mutex> hold(lock_);
        if (std::find(warningIds_.begin(), warningIds_.end(), id) == warningIds_.end()) {
            warningIds_.push_back(id);
            warnings_.push_back(std::move(text));
        }
        return;
    }
    std::string text;
    if (id == kDriveText) {
        text = unansweredCommand(parameters);
        if (text.empty())
            return;
    } else {
        if (!library_.manager()->IsErrorCode(id) || keptAsUnreadable(id, parameters))
            return;
        text = worded(id, parameters);
        if (text.empty())
            text = library_.messageText(id, parameters);
    }
    std::lock_guard<std::mutex> hold(lock_);
    if (firstError_.empty())
        firstError_ = std::move(text);
}

bool Report::keptAsUnreadable(std::int32_t id, orbx::IProperties* parameters)
{
    if ((id != kFileError && id != kSourceFailed) || !parameters)
        return false;
    orbx::IInterface* named = nullptr;
    if (!parameters->GetInterfaceA("FILENAME", &named))
        return false;
    orbx::Ref<orbx::IInterface> held = orbx::Ref<orbx::IInterface>::adopt(named);
    orbx::Ref<orbx::IString> name = orbx::queryAs<orbx::IString>(named, orbx::iid::String);
    if (!name || !name->GetW())
        return false;
    const std::wstring path = wholePath(name->GetW());
    std::wstring key = upper(path);
    std::int32_t windowsError = -1;
    if (!parameters->GetIntA("LASTERROR", &windowsError))
        windowsError = -1;

    std::lock_guard<std::mutex> hold(lock_);
    if (sources_.empty() || key.size() <= sources_.size() || key.compare(0, sources_.size(), sources_) != 0
        || isOutput(key))
        return false;
    auto [at, fresh] = unreadableIndex_.emplace(std::move(key), unreadable_.size());
    if (fresh)
        unreadable_.push_back({path, path.substr(sources_.size()), windowsError});
    else if (unreadable_[at->second].windowsError < 0)
        unreadable_[at->second].windowsError = windowsError;
    return true;
}

std::string Report::failure() const
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!firstError_.empty())
            return firstError_;
    }
    using LastErrorFn = std::int32_t (*)();
    using LastErrorPropertiesFn = orbx::IProperties* (*)();
    auto code = library_.exported<LastErrorFn>("ORBX_GetLastError");
    auto properties = library_.exported<LastErrorPropertiesFn>("ORBX_GetLastErrorProperties");
    if (const std::int32_t id = code ? code() : 0) {
        orbx::Ref<orbx::IProperties> parameters = orbx::Ref<orbx::IProperties>::adopt(properties ? properties() : nullptr);
        std::string text = worded(id, parameters.get());
        if (!text.empty())
            return text;
    }
    return library_.lastErrorText();
}

std::string Report::worded(std::int32_t id, orbx::IProperties* parameters) const
{
    if (wording_)
        if (std::string text = wording_(id, parameters); !text.empty())
            return text;
    // The library's file error names the file and the system's error code; its text says
    // neither.
    std::int32_t windowsError = 0;
    if (id != kFileError || !parameters || !parameters->GetIntA("LASTERROR", &windowsError))
        return {};
    const std::string cause = windowsCause(static_cast<unsigned long>(windowsError));
    orbx::IInterface* named = nullptr;
    if (!parameters->GetInterfaceA("FILENAME", &named) || !named)
        return cause;
    orbx::Ref<orbx::IInterface> held = orbx::Ref<orbx::IInterface>::adopt(named);
    orbx::Ref<orbx::IString> name = orbx::queryAs<orbx::IString>(named, orbx::iid::String);
    if (!name || !name->GetW())
        return cause;
    std::lock_guard<std::mutex> hold(lock_);
    return isOutput(upper(wholePath(name->GetW()))) ? cause : utf8(name->GetW()) + ": " + cause;
}

bool Report::isOutput(const std::wstring& key) const
{
    return !output_.empty() && key.compare(0, output_.size(), output_) == 0;
}

std::vector<std::string> Report::warnings() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return warnings_;
}

void Report::watchSources(const std::wstring& folder, const std::wstring& output)
{
    std::wstring whole = upper(wholePath(folder + L"\\"));
    std::wstring out = upper(wholePath(output));
    std::lock_guard<std::mutex> hold(lock_);
    sources_ = std::move(whole);
    output_ = std::move(out);
}

std::vector<Report::Unreadable> Report::unreadable() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return unreadable_;
}

} // namespace host
