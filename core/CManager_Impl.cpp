#include "core/CManager_Impl.h"

#include "core/CDebugFeedback_Impl.h"
#include "core/CEnumInterfaceColl.h"
#include "core/FilePathFunctions.h"
#include "core/UrlFunctions.h"
#include "core/CProperties_Impl.h"
#include "core/CString_Impl.h"
#include "core/CodePage.h"
#include "core/ErrorBoundary.h"
#include "orbx/IFeedback.h"
#include "orbx/IManagerCallbacks.h"
#include "core/MessageFormatter.h"
#include "orbx/MessageId.h"
#include "core/MessageReport.h"
#include "core/OptionalWin32Entry.h"
#include "orbx/Ref.h"
#include "core/UrlEscape.h"
#include "core/Win32.h"
#include "core/ProjectGlobals.h"
#include "core/ProjectManager.h"

#include <shlobj.h>

#include "tinyxml.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace orbx {

namespace {

// The temporary-path buffers, in wide characters.
constexpr std::uint32_t kTempPathCapacity = 10000;
constexpr const wchar_t kTempFilePrefix[] = L"ORBX";
constexpr const char kDefaultLogPath[] = "C:\\vortanix-orbx-log.txt";

constexpr char kCdromKey[] = "SYSTEM\\CurrentControlSet\\Services\\Cdrom";
constexpr REGSAM kCdromKeyAccess = 0x2001F;
constexpr DWORD kDriveStringsCapacity = 4096;
constexpr LONG kShellEventMask = 0x2381F;

std::uint32_t lengthArg(std::int32_t length)
{
    return length < 0 ? kToTerminator : static_cast<std::uint32_t>(length);
}

// The log's line breaks as CR LF, as a text-mode file writes them.
std::wstring withCrLf(const wchar_t* text)
{
    std::wstring out;
    for (const wchar_t* p = text; *p; ++p) {
        if (*p == L'\n')
            out += L'\r';
        out += *p;
    }
    return out;
}

template <class T> void releaseAll(std::vector<T*>& list)
{
    for (T* p : list)
        if (p)
            p->Release();
    list.clear();
}

bool validClass(std::int32_t messageClass)
{
    return messageClass >= 0 && messageClass < kMessageClassCount;
}

} // namespace

CManager_Impl::CManager_Impl(IFeedback* feedback, IManagerCallbacks* callbacks) : callbacks_(callbacks)
{
    memoryManager_ = tavu::createMemoryManager();
    Ref<IString> tempPath = Ref<IString>::adopt(GetTempPath());
    if (tempPath)
        SetTempFolder(tempPath.get());
    if (feedback) {
        feedback->AddRef();
        feedback_ = feedback;
    } else {
        feedback_ = guarded<IFeedback*>(nullptr, [&] { return new CDebugFeedback_Impl; });
    }
    addBuiltInHandlers();
}

CManager_Impl::~CManager_Impl()
{
    TearDown();
}

void CManager_Impl::TearDown()
{
    if (tornDown_)
        return;
    tornDown_ = true;
    // The cached discs hold drives and the manager: they go before the drives do.
    dropDiscScheme();
    RestoreAutorun();
    ReleaseDevices(nullptr);
    report_.reset();
    if (IFeedback* feedback = feedback_.exchange(nullptr))
        feedback->Release();
    if (IString* name = std::exchange(tempFileName_, nullptr))
        name->Release();
    // The project family's singletons hold references on their manager; they go with it.
    if (ProjectGlobalsBelongTo(this) || ProjectManager() == this)
        ReleaseProjectGlobals();
    releaseAll(enumerators_);
    releaseAll(readCreators_);
    releaseAll(blockCreators_);
    releaseAll(writeCreators_);
    if (IString* folder = std::exchange(tempFolder_, nullptr))
        folder->Release();
    if (void* log = std::exchange(log_, nullptr))
        CloseHandle(static_cast<HANDLE>(log));
}

std::int32_t CManager_Impl::AddRef()
{
    return count_.fetch_add(1) + 1;
}

std::int32_t CManager_Impl::Release()
{
    std::int32_t left = count_.fetch_sub(1) - 1;
    if (left > 0)
        return left;
    if (left == 0)
        DeletingDestructor(static_cast<std::uint32_t>(DestroyFlags::Free));
    return 0;
}

bool CManager_Impl::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    void* p = nullptr;
    switch (interfaceNumber) {
    case iid::Main:
    case iid::Manager: p = static_cast<IManager*>(this); break;
    case iid::StatusDeviceManager: p = static_cast<IStatusDeviceManager*>(this); break;
    case iid::StatusDevice: p = static_cast<IStatusDevice*>(this); break;
    case iid::MultiReadStreamCreator:
    case iid::ReadStreamCreator: p = static_cast<IMultiReadStreamCreator*>(this); break;
    case iid::MultiWriteStreamCreator:
    case iid::WriteStreamCreator: p = static_cast<IMultiWriteStreamCreator*>(this); break;
    case iid::MultiFilesystemEnumerator:
    case iid::FilesystemEnumerator: p = static_cast<IMultiFilesystemEnumerator*>(this); break;
    case iid::MultiBlockReadStreamCreator:
    case iid::BlockReadStreamCreator: p = static_cast<IMultiBlockReadStreamCreator*>(this); break;
    default:
        *out = nullptr;
        return false;
    }
    *out = p;
    AddRef();
    return true;
}

void CManager_Impl::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CManager_Impl();
}

// Feedback and class filters.

bool CManager_Impl::SetFeedback(IFeedback* feedback, const std::uint8_t* filters)
{
    if (filters)
        for (std::int32_t c = 0; c < kMessageClassCount; ++c)
            SetClassFilter(c, filters[c]);
    if (feedback)
        feedback->AddRef();
    IFeedback* old = feedback_.exchange(feedback);
    if (old)
        old->Release();
    return true;
}

IFeedback* CManager_Impl::GetFeedback()
{
    IFeedback* feedback = feedback_.load();
    if (feedback)
        feedback->AddRef();
    return feedback;
}

// Messages.

IString* CManager_Impl::FormatMessage(std::int32_t messageId, IProperties* parameters)
{
    Ref<IString> text = Ref<IString>::adopt(GetMessageText(messageId));
    return text ? FormatText(text.get(), parameters) : nullptr;
}

IString* CManager_Impl::FormatText(IString* text, IProperties* parameters)
{
    return guarded<IString*>(nullptr, [&]() -> IString* {
        std::wstring filled = FillMessagePlaceholders(text ? text->GetW() : L"", parameters);
        return CString_Impl::fromWide(filled.c_str(), static_cast<std::uint32_t>(CodePage::Utf8),
                                      static_cast<std::int32_t>(filled.size()));
    });
}

IString* CManager_Impl::GetMessageText(std::int32_t messageId)
{
    return CString_Impl::fromNarrow(messageEntry(messageId).text, static_cast<std::uint32_t>(CodePage::Ansi),
                                    kToTerminator);
}

bool CManager_Impl::IsErrorCode(std::int32_t messageId)
{
    return messageId < 0;
}

bool CManager_Impl::IsStatusCode(std::int32_t messageId)
{
    return static_cast<IManager*>(this)->GetMessageClass(messageId) == static_cast<std::int32_t>(MessageClass::Status);
}

bool CManager_Impl::IsWarningCode(std::int32_t messageId)
{
    return static_cast<IManager*>(this)->GetMessageClass(messageId) == static_cast<std::int32_t>(MessageClass::Warning);
}

std::int32_t CManager_Impl::GetMessageClass(std::int32_t messageId)
{
    return messageEntry(messageId).messageClass;
}

// Stored values.

IManagerCallbacks* CManager_Impl::SetHostCallbacks(IManagerCallbacks* callbacks) { return callbacks_ = callbacks; }
std::int32_t CManager_Impl::SetIntOption(std::int32_t value) { return intOption_ = value; }
std::int32_t CManager_Impl::GetIntOption() { return intOption_; }
tavu::IMemoryManager* CManager_Impl::GetMemoryManager() { return memoryManager_.get(); }

void CManager_Impl::SetMemoryManager(tavu::IMemoryManager* memoryManager)
{
    guardedVoid([&] {
        memoryManager_ = memoryManager ? tavu::P<tavu::IMemoryManager>(memoryManager) : tavu::createMemoryManager();
    });
}

std::int32_t CManager_Impl::Reserved51(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) { return 0; }
bool CManager_Impl::Reserved52(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t)
{
    return false;
}

// Strings.

IString* CManager_Impl::CreateString(const char* text, std::int32_t length)
{
    return CString_Impl::fromNarrow(text, static_cast<std::uint32_t>(CodePage::Ansi), lengthArg(length));
}

IString* CManager_Impl::CreateStringWUTF8(const wchar_t* text, std::int32_t length)
{
    return CString_Impl::fromWide(text, static_cast<std::uint32_t>(CodePage::Utf8), length);
}

IString* CManager_Impl::CreateStringUTF8(const char* text, std::int32_t length)
{
    return CString_Impl::fromNarrow(text, static_cast<std::uint32_t>(CodePage::Utf8), lengthArg(length));
}

IString* CManager_Impl::CreateStringW(const wchar_t* text, std::int32_t length)
{
    return CString_Impl::fromWide(text, static_cast<std::uint32_t>(CodePage::Ansi), length);
}

// Temporary folder and file.

IString* CManager_Impl::GetTempPath()
{
    return guarded<IString*>(nullptr, [&]() -> IString* {
        std::wstring buffer(kTempPathCapacity, L'\0');
        std::uint32_t n = callbacks_ ? callbacks_->GetTempPath(kTempPathCapacity, buffer.data())
                                     : GetTempPathOptional(kTempPathCapacity, buffer.data());
        if (n == 0 || n >= kTempPathCapacity)
            return nullptr;
        return CreateStringW(buffer.c_str(), -1);
    });
}

void CManager_Impl::SetTempFolder(IString* folder)
{
    if (folder)
        folder->AddRef();
    if (tempFolder_)
        tempFolder_->Release();
    tempFolder_ = folder;
    if (!folder)
        return;
    guardedVoid([&] {
        std::wstring buffer(kTempPathCapacity, L'\0');
        std::uint32_t n = callbacks_ ? callbacks_->GetTempFileName(folder->GetW(), kTempFilePrefix, 0, buffer.data())
                                     : GetTempFileNameOptional(folder->GetW(), kTempFilePrefix, 0, buffer.data());
        if (n != 0)
            ReplaceTempFileName(Ref<IString>::adopt(CreateStringW(buffer.c_str(), -1)).get());
    });
}

IString* CManager_Impl::GetTempFolder()
{
    if (tempFolder_)
        tempFolder_->AddRef();
    return tempFolder_;
}

void CManager_Impl::SetTempFileName(IString* name)
{
    if (name)
        name->AddRef();
    if (tempFileName_)
        tempFileName_->Release();
    tempFileName_ = name;
}

void CManager_Impl::ReplaceTempFileName(IString* name)
{
    if (name)
        SetTempFileName(name);
}

IString* CManager_Impl::GetTempFileName()
{
    if (tempFileName_)
        tempFileName_->AddRef();
    return tempFileName_;
}

IString* CManager_Impl::GetTempFileNameUnchecked()
{
    return GetTempFileName();
}

bool CManager_Impl::DeleteTempFile()
{
    if (!tempFileName_)
        return false;
    // The wide name: the narrow form of a name outside the ANSI code page names another file.
    if (LongPathDeleteFile(tempFileName_->GetW()))
        return true;
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND)
        reportMessage(ownStatusDevice(), kSelfReportContext1, kSelfReportContext2, MessageId::FileIoError,
                      {{"LASTERROR", PropertyType::Int, error}});
    return false;
}

// URLs.

IString* CManager_Impl::PathToFileUrl(IString* path)
{
    if (!path)
        return nullptr;
    return guarded<IString*>(nullptr, [&]() -> IString* {
        std::wstring s = path->GetW();
        if (s.rfind(L"file://", 0) != 0) {
            s.insert(0, s.rfind(L"\\\\", 0) == 0 ? L"file:" : L"file:///");
            std::replace(s.begin(), s.end(), L'\\', L'/');
        }
        Ref<IString> utf8 = Ref<IString>::adopt(CreateStringWUTF8(s.c_str(), -1));
        if (!utf8)
            return nullptr;
        std::string escaped(std::size_t(UrlEscapePath(utf8->GetA(), nullptr)), '\0');
        UrlEscapePath(utf8->GetA(), escaped.data());
        return CreateString(escaped.c_str(), -1);
    });
}

// The enumeration log.

bool CManager_Impl::openLog()
{
    const char* path = callbacks_ ? callbacks_->GetLogFilePath() : kDefaultLogPath;
    if (!path)
        return false;
    // The default path is shared by every user of the machine: a link placed there must
    // not redirect the log into another file, so links are opened as themselves and
    // refused, and so is a file with several names.
    HANDLE h = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || info.nNumberOfLinks > 1) {
        CloseHandle(h);
        return false;
    }
    log_ = h;
    return true;
}

void CManager_Impl::WriteLog(const wchar_t* text)
{
    if (!text || (!log_ && !openLog()))
        return;
    guardedVoid([&] {
        const std::wstring lines = withCrLf(text);
        int bytes = WideCharToMultiByte(CP_UTF8, 0, lines.c_str(), -1, nullptr, 0, nullptr, nullptr);
        if (bytes <= 1)
            return;
        std::string utf8(std::size_t(bytes), '\0');
        WideCharToMultiByte(CP_UTF8, 0, lines.c_str(), -1, utf8.data(), bytes, nullptr, nullptr);
        DWORD written = 0;
        WriteFile(static_cast<HANDLE>(log_), utf8.data(), DWORD(bytes - 1), &written, nullptr);
        FlushFileBuffers(static_cast<HANDLE>(log_));
    });
}

// Status devices.

void CManager_Impl::AddStatusDevice(IStatusDevice* device)
{
    if (!device || !guarded(false, [&] { statusDevices_.insert(device); return true; }))
        return;
    for (std::int32_t c = 0; c < kMessageClassCount; ++c)
        device->SetClassFilter(c, classFilters_[c]);
}

std::int32_t CManager_Impl::RemoveStatusDevice(IStatusDevice* device)
{
    return static_cast<std::int32_t>(statusDevices_.erase(device));
}

void CManager_Impl::Message(IInterface* from, std::int32_t context1, std::int32_t context2, std::int32_t messageId,
                            IProperties* parameters)
{
    IFeedback* feedback = feedback_.load();
    Ref<IInterface> drive = queryAs<IInterface>(from, iid::Drive);
    if (feedback)
        feedback->OnMessage(drive.get(), context1, context2, messageId, parameters);
}

void CManager_Impl::SetProgress(IInterface* from, std::int32_t kind, std::int32_t percent)
{
    IFeedback* feedback = feedback_.load();
    if (!feedback)
        return;
    Ref<IInterface> drive = queryAs<IInterface>(from, iid::Drive);
    feedback->OnProgress(drive.get(), kind, percent);
}

void CManager_Impl::SetProgress2(IInterface* from, std::int32_t kind, std::int32_t percent)
{
    IFeedback* feedback = feedback_.load();
    if (!feedback)
        return;
    Ref<IInterface> drive = queryAs<IInterface>(from, iid::Drive);
    feedback->OnProgress2(drive.get(), kind, percent);
}

bool CManager_Impl::IsAborted(IInterface* from, std::int32_t kind)
{
    IFeedback* feedback = feedback_.load();
    if (!feedback)
        return false;
    Ref<IInterface> drive = queryAs<IInterface>(from, iid::Drive);
    return feedback->IsAborted(drive.get(), kind);
}

void CManager_Impl::SetSpeed(IInterface* from, std::int32_t kind, std::uint64_t value)
{
    IFeedback* feedback = feedback_.load();
    if (!feedback)
        return;
    Ref<IInterface> drive = queryAs<IInterface>(from, iid::Drive);
    feedback->OnSpeed(drive.get(), kind, value);
}

void CManager_Impl::SetClassFilter(std::int32_t messageClass, std::uint8_t filtered)
{
    if (!validClass(messageClass))
        return;
    classFilters_[messageClass] = filtered;
    for (IStatusDevice* device : statusDevices_)
        device->SetClassFilter(messageClass, filtered);
}

std::uint8_t CManager_Impl::GetClassFilter(std::int32_t messageClass)
{
    return validClass(messageClass) ? classFilters_[messageClass] : 0;
}

bool CManager_Impl::IsFiltered(std::int32_t messageId)
{
    std::int32_t c = static_cast<IManager*>(this)->GetMessageClass(messageId);
    return validClass(c) && classFilters_[c] != 0;
}

void CManager_Impl::Message(std::int32_t context1, std::int32_t context2, std::int32_t messageId,
                            IProperties* parameters)
{
    if (!IsFiltered(messageId))
        Message(static_cast<IInterface*>(ownStatusDevice()), context1, context2, messageId, parameters);
}

void CManager_Impl::SetProgress(std::int32_t kind, std::int32_t percent) { SetProgress(nullptr, kind, percent); }
void CManager_Impl::SetProgress2(std::int32_t kind, std::int32_t percent) { SetProgress2(nullptr, kind, percent); }
bool CManager_Impl::IsAborted(std::int32_t kind) { return IsAborted(nullptr, kind); }
void CManager_Impl::SetSpeed(std::int32_t kind, std::uint64_t value) { SetSpeed(nullptr, kind, value); }

IProperties* CManager_Impl::CreateProperties()
{
    return guarded<IProperties*>(nullptr, [] { return new CProperties_Impl; });
}

// URL services.

IString* CManager_Impl::FileUriToPathString(IString* url)
{
    return FileUriToPath(url);
}

IString* CManager_Impl::EscapeUrl(IString* text)
{
    if (!text)
        return nullptr;
    return guarded<IString*>(nullptr, [&]() -> IString* {
        Ref<IString> utf8 = Ref<IString>::adopt(CreateStringWUTF8(text->GetW(), -1));
        if (!utf8)
            return nullptr;
        std::string out(std::size_t(UrlEscape(utf8->GetA(), nullptr)), '\0');
        UrlEscape(utf8->GetA(), out.data());
        return CreateStringUTF8(out.c_str(), -1);
    });
}

IString* CManager_Impl::UnescapeUrl(IString* text)
{
    if (!text)
        return nullptr;
    return guarded<IString*>(nullptr, [&]() -> IString* {
        std::string out(std::size_t(UrlUnescape(text->GetA(), nullptr)), '\0');
        UrlUnescape(text->GetA(), out.data());
        // The text ends at the first 0 byte, decoded ones included.
        return CreateStringUTF8(out.c_str(), -1);
    });
}

// The CD-ROM "Autorun" switch and the registry.

bool CManager_Impl::DisableAutorun()
{
    if (autorunChanged_)
        return true;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCdromKey, 0, kCdromKeyAccess, &key) != ERROR_SUCCESS)
        return false;
    // Only a 32-bit number is saved and zeroed: the restore writes back a number, which
    // would replace a value of another type or size with one made of its first bytes.
    DWORD type = 0, size = sizeof(DWORD);
    DWORD saved = 0, zero = 0;
    bool written = RegQueryValueExA(key, "Autorun", nullptr, &type, reinterpret_cast<BYTE*>(&saved), &size) ==
                       ERROR_SUCCESS &&
                   type == REG_DWORD && size == sizeof(DWORD) &&
                   RegSetValueExA(key, "Autorun", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), sizeof(zero)) ==
                       ERROR_SUCCESS;
    RegCloseKey(key);
    if (written) {
        savedAutorun_ = saved;
        autorunChanged_ = true;
    }
    return written;
}

bool CManager_Impl::RestoreAutorun()
{
    if (!autorunChanged_)
        return true;
    autorunChanged_ = false;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCdromKey, 0, kCdromKeyAccess, &key) != ERROR_SUCCESS)
        return false;
    bool written = RegSetValueExA(key, "Autorun", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&savedAutorun_),
                                  sizeof(savedAutorun_)) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}

std::int32_t CManager_Impl::EnumRegistrySubkeys(HKEY__* root, const char* subkey, std::vector<char*>* names)
{
    HKEY key = nullptr;
    LONG opened = RegOpenKeyExA(root, subkey, 0, KEY_READ, &key);
    if (opened != ERROR_SUCCESS)
        return opened;
    DWORD count = 0, longest = 0;
    LONG queried = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr);
    if (queried != ERROR_SUCCESS) {
        // The query's error, not the close's success: the caller must not take an empty
        // list for the key's content.
        RegCloseKey(key);
        return queried;
    }
    for (DWORD i = 0; names && i < count; ++i) {
        DWORD length = longest + 1;
        auto* block = static_cast<char*>(std::malloc(length));
        if (!block)
            continue;
        if (RegEnumKeyExA(key, i, block, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
            guarded(false, [&] { names->push_back(block); return true; }))
            continue;
        std::free(block);
    }
    return RegCloseKey(key);
}

void CManager_Impl::NotifyShellOfCdromDrives()
{
    guardedVoid([&] {
        std::string roots(kDriveStringsCapacity, '\0');
        DWORD n = GetLogicalDriveStringsA(kDriveStringsCapacity, roots.data());
        if (n > kDriveStringsCapacity) {
            roots.assign(n, '\0');
            n = GetLogicalDriveStringsA(n, roots.data());
        }
        for (const char* root = roots.c_str(); *root; root += std::strlen(root) + 1) {
            char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(*root)));
            if (letter == 'A' || letter == 'B' || GetDriveTypeA(root) != DRIVE_CDROM)
                continue;
            std::wstring wide(root, root + std::strlen(root));
            SHChangeNotify(kShellEventMask, SHCNF_PATHW | SHCNF_FLUSHNOWAIT, wide.c_str(), nullptr);
        }
    });
}

} // namespace orbx
