// The CUE sheet reader, fed through a sheet file in the temporary folder beside a small BIN
// that the seeds name and that the reader's fallback name also finds. The session an
// accepted sheet makes is read from its start, so that its sections are opened and read.
#include "Drivers.h"
#include "FuzzSupport.h"

#include "orbx/IString.h"
#include "orbx/Ref.h"
#include "format/CueSheetFile.h"
#include "orbx/ISessionData.h"
#include "orbx/ISessionedDiscImage.h"
#include "orbx/IBlockReadStream.h"

#include "core/Win32.h"

#include <string>
#include <vector>

namespace fuzz {

namespace {

using orbx::Ref;

constexpr std::uint32_t kRawBytes = 2352;
constexpr std::uint32_t kBinSectors = 40;
constexpr std::uint64_t kBlocksRead = 64;

std::wstring stem()
{
    static const std::wstring s = [] {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        return std::wstring(temp) + L"orbx_fuzz_cue_" + std::to_wstring(GetCurrentProcessId());
    }();
    return s;
}

void writeFile(const std::wstring& path, const void* data, std::size_t size)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(h, data, DWORD(size), &written, nullptr);
    CloseHandle(h);
}

// The BIN of 40 raw sectors, written once.
std::string binName()
{
    static const std::string name = [] {
        std::vector<std::uint8_t> bin(std::size_t(kBinSectors) * kRawBytes);
        for (std::size_t i = 0; i < bin.size(); ++i)
            bin[i] = std::uint8_t(i * 13 + i / kRawBytes);
        writeFile(stem() + L".bin", bin.data(), bin.size());
        const std::wstring path = stem() + L".bin";
        const std::wstring file = path.substr(path.find_last_of(L'\\') + 1);
        return std::string(file.begin(), file.end());
    }();
    return name;
}

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// An ASCII sheet as UTF-16 little-endian text behind its byte-order mark.
Bytes utf16Of(const char* mark, const std::string& text)
{
    Bytes out(mark, mark + 2);
    for (const char c : text) {
        out.push_back(std::uint8_t(c));
        out.push_back(0);
    }
    return out;
}

std::vector<Bytes> cueSeeds()
{
    const std::string file = "FILE \"" + binName() + "\" BINARY\r\n";
    return {
        bytesOf("CATALOG 0000010271955\r\n" + file + "  TRACK 01 AUDIO\r\n    FLAGS DCP\r\n    INDEX 01 00:00:00\r\n"),
        bytesOf(file + "  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:00:10\n"
                       "    INDEX 01 00:00:15\n"),
        bytesOf("\xEF\xBB\xBF" + file + "  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:00:05\n"
                                        "  TRACK 02 AUDIO\n    INDEX 00 00:00:20\n    INDEX 01 00:00:25\n"),
        bytesOf(file + "  TRACK 01 MODE2/2048\n    INDEX 01 00:00:00\n" + file +
                "  TRACK 02 MODE2/2336\n    INDEX 01 00:00:45\n"),
        // Times from each file's start, a track across two files, generated gaps and flags.
        bytesOf(file + "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:00:30\n" +
                file + "    INDEX 01 00:00:00\n  TRACK 03 MODE1/2352\n    PREGAP 00:00:02\n    FLAGS DCP PRE\n"
                       "    INDEX 01 00:00:20\n    POSTGAP 00:00:03\nFILE " + binName() +
                " MOTOROLA\n  TRACK 04 AUDIO\n    INDEX 01 00:00:00\n"),
        utf16Of("\xFF\xFE", file + "  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n"
                                   "    INDEX 00 00:00:10\n    INDEX 01 00:00:12\n"),
    };
}

Outcome feedCue(const Bytes& input)
{
    binName();
    const std::wstring sheet = stem() + L".cue";
    writeFile(sheet, input.data(), input.size());
    Ref<orbx::IString> path = Ref<orbx::IString>::adopt(manager()->CreateStringW(sheet.c_str(), -1));
    Ref<orbx::ISessionedDiscImage> image = Ref<orbx::ISessionedDiscImage>::adopt(orbx::ParseCueSheet(path.get(), nullptr));
    if (!image)
        return Outcome::Clean;
    Ref<orbx::ISessionData> session = Ref<orbx::ISessionData>::adopt(image->GetSessionData(0));
    Ref<orbx::IBlockReadStream> blocks = Ref<orbx::IBlockReadStream>::adopt(session->GetStream());
    std::vector<std::uint8_t> buffer(std::size_t(kBlocksRead) * kRawBytes);
    blocks->Read(buffer.data(), std::min<std::uint64_t>(kBlocksRead, blocks->GetBlockCount()));
    return Outcome::Success;
}

} // namespace

const Driver kCueSheetDriver{"cue-sheet", cueSeeds, feedCue};

} // namespace fuzz
