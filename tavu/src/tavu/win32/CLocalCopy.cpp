#include "tavu/win32/CLocalCopy.h"

#include "tavu/CError.h"
#include "tavu/CMersenneTwisterRandomNumberGenerator.h"
#include "tavu/CStringFormat.h"
#include "tavu/CURI.h"
#include "tavu/ICopyProgressListener.h"
#include "tavu/IInStream.h"
#include "tavu/IStreamManager.h"
#include "tavu/stringConv.h"
#include "tavu/win32/CFileOperations.h"
#include "tavu/win32/validFileNames.h"
#include "tavu/win32/win32Error.h"
#include "tavu/win32/windowsApi.h"

#include <memory>
#include <string>
#include <utility>

namespace tavu::win32 {

namespace {

std::wstring wide(const String& text)
{
    if (text.isNull() || text.isEmpty()) return std::wstring();
    String utf16 = toWChar(text);
    return std::wstring(wideText(utf16), static_cast<std::size_t>(utf16.byteLength()) / sizeof(wchar_t));
}

String fromWide(const std::wstring& text)
{
    return fromWChar(text.c_str(), static_cast<std::int32_t>(text.size()));
}

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

// "base-N.ext" from the first dot's base and the last dot's extension of the valid name.
String numberedName(const std::wstring& name, std::uint32_t number)
{
    const std::size_t firstDot = name.find(L'.');
    const std::size_t lastDot = name.rfind(L'.');
    const std::wstring base = firstDot == std::wstring::npos ? name : name.substr(0, firstDot);
    const std::wstring extension = lastDot == std::wstring::npos ? std::wstring() : name.substr(lastDot);
    return CStringFormat(String("%s-%d%s"))
        .doString(fromWide(base))
        .doInt(number, true)
        .doString(fromWide(extension))
        .str();
}

bool isClash(DWORD code)
{
    return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
}

} // namespace

CLocalCopy::CLocalCopy(P<IPathes> pathes) : pathes_(std::move(pathes)) {}

P<IURI> CLocalCopy::copy(const IURI& folder, const IURI& source, const String& sourceName,
                         ICopyProgressListener* listener)
{
    CMersenneTwisterRandomNumberGenerator random;
    CFileOperations(pathes_).createFolder(folder, false);

    const String validName = makeValidFileName(sourceName, String("_"));
    const std::wstring name = wide(validName);
    if (name.empty()) throw CError(String("no usable local file name for: ") + source.toString());

    // The source first, so that a source that cannot be read leaves no empty copy behind.
    P<IInStream> input = getStreamManager()->openInStream(source, ShareMode::Read);
    if (!input)
        throw CError(CStringFormat(String("could not open in stream for local filecopy: uri: %s"))
                         .doString(source.toString())
                         .str());

    // Claim the name by creating the file: testing first and creating later could replace a
    // file that someone made in between.
    P<IURI> target;
    OwnedHandle output;
    for (std::uint32_t attempt = 0; attempt < MaxNameAttempts && !output; ++attempt) {
        const String candidate = attempt == 0 ? validName : numberedName(name, (random.nextUInt32() >> 1) % 100000);
        // One path segment built from the decoded name: "#", "%" or "?" in it are characters
        // of the name, never URI syntax.
        CURI reference(String(), candidate, String(), String(), String(), String(), String());
        target = P<IURI>::adopt(new CURI(folder, reference));
        const String path = toWChar(pathes_->toWindowsPath(*target, false));
        HANDLE handle =
            CreateFileW(wideText(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            output.reset(handle);
            break;
        }
        const DWORD code = GetLastError();
        if (!isClash(code)) throwWin32Error(code, String(), target.get());
    }
    if (!output) throw CError(String("could not find a free local file name for: ") + source.toString());

    std::unique_ptr<char[]> buffer(new char[BlockSize]);
    P<ICopyProgressListener> hold(listener);
    std::uint32_t idlePolls = 0;
    while (!input->isEndOfStream()) {
        const std::int32_t got = input->read(buffer.get(), BlockSize);
        if (listener && got > 0 &&
            !listener->fileProgress(validName, static_cast<std::uint64_t>(input->getPosition()),
                                    static_cast<std::uint64_t>(input->getSize())))
            return P<IURI>();
        if (got <= 0) {
            if (++idlePolls >= MaxIdlePolls) throw CError(String("the source stopped delivering data: ") + source.toString());
            Sleep(IdlePollMs);
            continue;
        }
        idlePolls = 0;
        for (DWORD written = 0, offset = 0; offset < static_cast<DWORD>(got); offset += written)
            if (!WriteFile(output.get(), buffer.get() + offset, static_cast<DWORD>(got) - offset, &written, nullptr))
                throwWin32Error(GetLastError(), String(), target.get());
    }
    return target;
}

} // namespace tavu::win32
