// orbx-host extract <image | drive> <path> <out>: the bytes of one file of a data disc or
// image into a file. The path is looked up in the UDF tree first, then in the Joliet and the
// ISO 9660 trees, the order in which their names keep more of what the writer was given.
#include "host/Commands.h"
#include "host/FilesystemSource.h"
#include "host/HostFeedback.h"
#include "host/Interruption.h"
#include "host/OrbxLibrary.h"
#include "host/Report.h"

#include "orbx/IString.h"
#include "orbx/Ref.h"
#include "orbx/IFilesystemCursor.h"
#include "orbx/IReadStream.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace host {

namespace {

using orbx::Ref;

constexpr const char* kTrees[] = {"udf", "joliet", "iso9660"};
// The saving step of the progress line, which reckons the rate from the file's size.
constexpr std::int32_t kSaving = 5;
constexpr std::uint32_t kChunk = 256 * 1024;

std::vector<std::wstring> pathParts(const std::wstring& path)
{
    std::vector<std::wstring> parts;
    std::wstring part;
    for (wchar_t c : path + L"/") {
        if (c != L'/' && c != L'\\') {
            part += c;
            continue;
        }
        if (!part.empty())
            parts.push_back(part);
        part.clear();
    }
    return parts;
}

bool sameName(const std::wstring& a, const std::wstring& b, bool foldCase)
{
    if (!foldCase)
        return a == b;
    return CompareStringOrdinal(a.data(), int(a.size()), b.data(), int(b.size()), TRUE) == CSTR_EQUAL;
}

// Moves the cursor onto the entry of that name: the one written so, else the one that
// differs in letter case alone, as Windows finds a file.
bool stepOnto(orbx::IFilesystemCursor* cursor, const std::wstring& name)
{
    for (bool foldCase : {false, true}) {
        cursor->Reset();
        while (cursor->Next()) {
            Ref<orbx::IString> entry = Ref<orbx::IString>::adopt(cursor->GetName());
            if (entry && entry->GetW() && sameName(entry->GetW(), name, foldCase))
                return true;
        }
    }
    return false;
}

// The cursor standing on the path's last part, or null when one of the parts is not there.
Ref<orbx::IFilesystemCursor> find(Ref<orbx::IFilesystemCursor> cursor, const std::vector<std::wstring>& parts)
{
    for (std::size_t i = 0; cursor && i < parts.size(); ++i) {
        if (!stepOnto(cursor.get(), parts[i]))
            return {};
        if (i + 1 < parts.size())
            cursor = cursor->IsFolder() ? Ref<orbx::IFilesystemCursor>::adopt(cursor->OpenChildren()) : nullptr;
    }
    return cursor;
}

// The file is written beside its place, under the part name of Interruption, and moved there
// once whole, so that a failed or stopped extraction leaves a file of that name as it was, or
// none.
class OutputFile {
public:
    explicit OutputFile(std::wstring part) : part_(std::move(part)) {}
    ~OutputFile()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
        if (made_ && !placed_)
            DeleteFileW(part_.c_str());
    }
    // Refuses a file of that name that is there already: it is not ours to replace.
    bool create()
    {
        handle_ = CreateFileW(part_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        made_ = handle_ != INVALID_HANDLE_VALUE;
        return made_;
    }
    bool write(const void* bytes, std::uint32_t size)
    {
        DWORD written = 0;
        return WriteFile(handle_, bytes, size, &written, nullptr) && written == size;
    }
    // Lets go of the file, so that it may be moved or deleted.
    bool close()
    {
        if (handle_ == INVALID_HANDLE_VALUE)
            return true;
        const bool closed = CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }
    // The file is in its place: it is no longer ours to delete.
    void placed() { placed_ = true; }

private:
    std::wstring part_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    bool made_ = false;
    bool placed_ = false;
};

std::string windowsError() { return ": " + windowsCause(GetLastError()); }

bool samePath(const std::wstring& a, const std::wstring& b)
{
    wchar_t wholeA[MAX_PATH] = {}, wholeB[MAX_PATH] = {};
    const DWORD lengthA = GetFullPathNameW(a.c_str(), MAX_PATH, wholeA, nullptr);
    const DWORD lengthB = GetFullPathNameW(b.c_str(), MAX_PATH, wholeB, nullptr);
    return lengthA && lengthA < MAX_PATH && lengthB && lengthB < MAX_PATH
           && CompareStringOrdinal(wholeA, -1, wholeB, -1, TRUE) == CSTR_EQUAL;
}

} // namespace

int extractCommand(const Arguments& args)
{
    const CommandWords words = splitWords(args, {}, {});
    if (!words.error.empty())
        return complain(BadInput, words.error);
    if (words.operands.size() != 3)
        return complain(BadInput, "extract takes an image or drive, a path in it and an output file (orbx-host --help)");
    const std::wstring& from = words.operands[0];
    const std::vector<std::wstring> parts = pathParts(words.operands[1]);
    const std::wstring& out = words.operands[2];
    if (const std::string why = FilesystemSource::check(from); !why.empty())
        return complain(BadInput, why);
    if (parts.empty())
        return complain(BadInput, "extract takes the path of a file, not the root");
    if (const std::string why = cannotWrite(out); !why.empty())
        return complain(BadInput, why);
    // The finished file is moved over the output, which would take the image's place.
    if (!isDriveName(from) && samePath(from, out))
        return complain(BadInput, "extract would write over the image it reads, " + utf8(out));

    OrbxLibrary library;
    if (!library.open())
        return complain(Failed, library.error());
    Report report(library);
    HostFeedback feedback(library, report);
    FilesystemSource source(library);
    if (const int code = source.open(from, report); code != Done)
        return code;

    Ref<orbx::IFilesystemCursor> file;
    bool anyTree = false;
    for (const char* tree : kTrees) {
        Ref<orbx::IFilesystemCursor> root = source.root(tree);
        anyTree = anyTree || root;
        if ((file = find(std::move(root), parts)))
            break;
    }
    const std::string named = utf8(words.operands[1]);
    if (!anyTree)
        return complain(Failed, source.title() + " holds no file system");
    if (!file)
        return complain(BadInput, "there is no " + named + " in " + source.title());
    if (file->IsFolder())
        return complain(BadInput, named + " is a folder in " + source.title() + "; extract takes a file");

    const std::uint64_t size = file->GetSize();
    Ref<orbx::IReadStream> bytes = source.openFile(file.get());
    if (!bytes)
        return complainOfStep(report, "cannot read " + named + " in " + source.title());
    // A second Ctrl+C, which ends the process at once, takes the part file with it.
    const std::wstring part = Interruption::partName(out);
    Interruption::making(part);
    OutputFile written(part);
    if (!written.create())
        return complain(Failed, "cannot write " + utf8(out) + windowsError());
    report.line().setTotalBytes(size);
    report.line().progress(kSaving, 0);
    std::vector<std::uint8_t> chunk(kChunk);
    for (std::uint64_t done = 0; done < size;) {
        if (Interruption::requested()) {
            written.close();
            return endAborted(report);
        }
        const std::uint32_t want = std::uint32_t(std::min<std::uint64_t>(kChunk, size - done));
        const std::uint32_t got = bytes->Read(chunk.data(), want);
        if (got != want) {
            written.close();
            return complainOfStep(report, "cannot read " + named + " in " + source.title() + " past byte "
                                              + std::to_string(done + got));
        }
        if (!written.write(chunk.data(), got)) {
            const std::string why = windowsError();
            report.line().finish();
            return complain(Failed, "cannot write " + utf8(out) + why);
        }
        done += got;
        report.line().progress(kSaving, int(done * 100 / size));
    }
    report.line().progress(kSaving, 100);
    report.line().finish();
    if (!written.close())
        return complain(Failed, "cannot write " + utf8(out) + windowsError());
    switch (Interruption::putInPlace(part, out)) {
    case Interruption::Placing::Stopped:
        return endAborted(report);
    case Interruption::Placing::Failed:
        return complain(Failed, "cannot write " + utf8(out) + windowsError());
    case Interruption::Placing::Placed:
        written.placed();
        break;
    }
    std::printf("%s: %llu bytes of %s in %s\n", utf8(out).c_str(), static_cast<unsigned long long>(size), named.c_str(),
                source.title().c_str());
    return Done;
}

} // namespace host
