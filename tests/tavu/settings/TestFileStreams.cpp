#include "TestFileStreams.h"

#include "tavu/CFileNotFoundError.h"
#include "tavu/CMemoryIOStream.h"
#include "tavu/CStreamError.h"
#include "tavu/IIOStream.h"
#include "tavu/IInStream.h"
#include "tavu/IOutStream.h"
#include "tavu/IResetableIOStream.h"
#include "tavu/IResetableInStream.h"
#include "tavu/IResetableOutStream.h"
#include "tavu/ISeekableIOStream.h"
#include "tavu/ISeekableInStream.h"
#include "tavu/ISeekableOutStream.h"
#include "tavu/CStreamManager.h"
#include "tavu/IStreamManager.h"
#include "tavu/cast.h"
#include "tavu/stringConv.h"
#include "tavu/win32/localFiles.h"
#include "tavu/win32/windowsApi.h"

#include <atomic>
#include <cstdlib>
#include <stdexcept>

using tavu::CreationMode;
using tavu::IURI;
using tavu::P;
using tavu::ShareMode;

namespace settingsTest {

namespace {

std::atomic<std::int32_t> failLimit{-1};

std::wstring localPath(const IURI& uri)
{
    tavu::String path = tavu::toWChar(tavu::win32::toLocalPath(uri));
    return std::wstring(tavu::wideText(path));
}

class FileOutStream : public tavu::CObject, public virtual tavu::IOutStream {
public:
    FileOutStream(HANDLE file, const IURI& uri) : file_(file), uri_(P<tavu::CURI>::adopt(new tavu::CURI(uri))), limit_(failLimit.load()) {}
    ~FileOutStream() override { close(); }

    std::int64_t getPosition() override { return written_; }
    std::int64_t getSize() override { return written_; }
    bool isClosed() override { return file_ == INVALID_HANDLE_VALUE; }
    void close() override
    {
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
    }
    P<IURI> getURI() override { return uri_; }
    void write(const void* data, std::int32_t count) override
    {
        if (isClosed()) throw tavu::CStreamError(tavu::String("stream closed"), uri_.get());
        std::int32_t allowed = count;
        if (limit_ >= 0 && written_ + count > limit_) allowed = static_cast<std::int32_t>(limit_ - written_);
        DWORD done = 0;
        if (allowed > 0 && (!WriteFile(file_, data, static_cast<DWORD>(allowed), &done, nullptr) || done != static_cast<DWORD>(allowed)))
            throw tavu::CStreamError(tavu::String("write failed"), uri_.get());
        written_ += allowed;
        if (allowed < count) throw tavu::CStreamError(tavu::String("disk full"), uri_.get());
    }
    std::int32_t writeSome(const void* data, std::int32_t count) override
    {
        write(data, count);
        return count;
    }
    void flush() override {}

private:
    HANDLE file_;
    P<tavu::CURI> uri_;
    std::int32_t limit_;
    std::int64_t written_ = 0;
};

class TestFileFactory : public tavu::CObject, public virtual tavu::IStreamFactory {
public:
    P<tavu::IInStream> tryOpenInStream(const IURI& uri, ShareMode) override
    {
        if (!tavu::win32::isLocalFileURI(uri)) return nullptr;
        const std::wstring path = localPath(uri);
        if (!fileExists(path)) throw tavu::CFileNotFoundError(&uri);
        std::string bytes = readFileBytes(path);
        P<tavu::CMemoryIOStream> stream = P<tavu::CMemoryIOStream>::adopt(new tavu::CMemoryIOStream(nullptr, &uri));
        stream->write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        stream->seek(0);
        return stream;
    }
    P<tavu::IInStream> openInStream(const IURI& uri, ShareMode share) override { return need(tryOpenInStream(uri, share), uri); }
    P<tavu::IResetableInStream> tryOpenResetableInStream(const IURI&, ShareMode) override { return nullptr; }
    P<tavu::IResetableInStream> openResetableInStream(const IURI& uri, ShareMode) override { return need(P<tavu::IResetableInStream>(), uri); }
    P<tavu::ISeekableInStream> tryOpenSeekableInStream(const IURI&, ShareMode) override { return nullptr; }
    P<tavu::ISeekableInStream> openSeekableInStream(const IURI& uri, ShareMode) override { return need(P<tavu::ISeekableInStream>(), uri); }
    P<tavu::IOutStream> tryOpenOutStream(const IURI& uri, ShareMode, CreationMode creation, bool) override
    {
        if (!tavu::win32::isLocalFileURI(uri)) return nullptr;
        const DWORD disposition = creation == CreationMode::CreateOrTruncate ? CREATE_ALWAYS
                                  : creation == CreationMode::OpenOrCreate   ? OPEN_ALWAYS
                                                                             : OPEN_EXISTING;
        HANDLE file = CreateFileW(localPath(uri).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) throw tavu::CFileNotFoundError(&uri);
        return P<tavu::IOutStream>::adopt(new FileOutStream(file, uri));
    }
    P<tavu::IOutStream> openOutStream(const IURI& uri, ShareMode s, CreationMode c, bool d) override { return need(tryOpenOutStream(uri, s, c, d), uri); }
    P<tavu::IResetableOutStream> tryOpenResetableOutStream(const IURI&, ShareMode, CreationMode, bool) override { return nullptr; }
    P<tavu::IResetableOutStream> openResetableOutStream(const IURI& uri, ShareMode, CreationMode, bool) override { return need(P<tavu::IResetableOutStream>(), uri); }
    P<tavu::ISeekableOutStream> tryOpenSeekableOutStream(const IURI&, ShareMode, CreationMode, bool) override { return nullptr; }
    P<tavu::ISeekableOutStream> openSeekableOutStream(const IURI& uri, ShareMode, CreationMode, bool) override { return need(P<tavu::ISeekableOutStream>(), uri); }
    P<tavu::IIOStream> tryOpenIOStream(const IURI&, ShareMode, CreationMode, bool) override { return nullptr; }
    P<tavu::IIOStream> openIOStream(const IURI& uri, ShareMode, CreationMode, bool) override { return need(P<tavu::IIOStream>(), uri); }
    P<tavu::IResetableIOStream> tryOpenResetableIOStream(const IURI&, ShareMode, CreationMode, bool) override { return nullptr; }
    P<tavu::IResetableIOStream> openResetableIOStream(const IURI& uri, ShareMode, CreationMode, bool) override { return need(P<tavu::IResetableIOStream>(), uri); }
    P<tavu::ISeekableIOStream> tryOpenSeekableIOStream(const IURI&, ShareMode, CreationMode, bool) override { return nullptr; }
    P<tavu::ISeekableIOStream> openSeekableIOStream(const IURI& uri, ShareMode, CreationMode, bool) override { return need(P<tavu::ISeekableIOStream>(), uri); }

private:
    template <class S> static P<S> need(P<S> s, const IURI& uri)
    {
        if (!s) throw tavu::CFileNotFoundError(&uri);
        return s;
    }
};

} // namespace

TestStreamsOnly::TestStreamsOnly()
{
    P<tavu::IStreamManager>& global = tavu::getStreamManager();
    saved_ = global.get();
    P<tavu::CStreamManager> only = P<tavu::CStreamManager>::adopt(new tavu::CStreamManager);
    only->registerFactory(P<TestFileFactory>::adopt(new TestFileFactory).get());
    global = only.get();
}

TestStreamsOnly::~TestStreamsOnly()
{
    tavu::getStreamManager() = tavu::dynamicCast<tavu::IStreamManager>(saved_.get());
}

void failWritesAfter(std::int32_t bytes) { failLimit = bytes; }

TempFolder::TempFolder()
{
    static std::atomic<int> serial{0};
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    folder_ = std::wstring(base) + L"orbx-settings-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(serial++);
    CreateDirectoryW(folder_.c_str(), nullptr);
}

TempFolder::~TempFolder()
{
    WIN32_FIND_DATAW found;
    HANDLE walk = FindFirstFileW((folder_ + L"\\*").c_str(), &found);
    if (walk != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((folder_ + L"\\" + found.cFileName).c_str());
        } while (FindNextFileW(walk, &found));
        FindClose(walk);
    }
    RemoveDirectoryW(folder_.c_str());
}

std::wstring TempFolder::path(const wchar_t* name) const { return folder_ + L"\\" + name; }

P<tavu::CURI> TempFolder::uri(const wchar_t* name) const
{
    std::wstring p = L"/" + path(name);
    for (wchar_t& c : p)
        if (c == L'\\') c = L'/';
    tavu::String none;
    return P<tavu::CURI>::adopt(new tavu::CURI(tavu::String(L"file"), tavu::fromWChar(p.c_str()), tavu::String(L""), none, none, none, none));
}

std::string readFileBytes(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open test file");
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

void writeFileBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create test file");
    DWORD done = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    CloseHandle(file);
}

void exportForLinuxCheck(const wchar_t* name, const std::string& bytes)
{
    const char* folder = std::getenv("ORBX_SETTINGS_OUT");
    if (!folder || !*folder) return;
    // Wine shows the Linux root as drive Z:.
    std::wstring path = L"Z:";
    for (const char* c = folder; *c; ++c) path += *c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*c));
    CreateDirectoryW(path.c_str(), nullptr);
    writeFileBytes(path + L"\\" + name, bytes);
}

bool fileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

} // namespace settingsTest
