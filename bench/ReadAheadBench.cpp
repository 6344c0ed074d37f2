// Throughput of the read-ahead path: 1 GiB (or the size given in MiB) from a file through
// the thread-buffered read stream, through the transfer buffer in disc blocks (32 blocks
// per read, as a drive write takes them), and through both one after the other, each to a
// null sink, beside a plain ReadFile loop over the same file in the same run. The source
// is the library's file read stream, then a plain ReadFile byte stream that shows what the
// read-ahead layers cost by themselves. Each way
// runs three times, interleaved; the best run counts. Run under Wine:
//   scripts/wine-run.sh build/bin/ReadAheadBench.exe [file] [MiB]
#include <windows.h>

#include "bench/BenchClock.h"
#include "core/CBuffer.h"
#include "core/CInterface_Impl.h"
#include "orbx/IFeedback.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "stream/CThreadBufferedReadStream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace orbx;

namespace {

constexpr std::uint32_t kChunk = 1 << 20;          // what each consumer asks for at once
constexpr std::uint32_t kRingBytes = 4 << 20;      // the read-ahead stream's ring
constexpr std::int32_t kDiscBlock = 2048;
// 2048 blocks of 2048 bytes, the same capacity as the byte ring above, so the two layers are
// compared with equal buffering.
constexpr std::int32_t kDiscRingBlocks = 2048;     // 4 MiB of disc blocks
// 32 * 2048 = 65536 bytes per read, which must fit into the 1 MiB sink that receives it.
constexpr std::int32_t kDiscBlocksPerRead = 32;    // one drive write
constexpr std::int32_t kDiscBlocksPerFill = 32;
constexpr int kRounds = 3;

using bench::now;

// Makes sure that a file of exactly this size exists. One that already has the size is reused
// whatever it contains, since the bench counts bytes and never compares them; one of another size
// is replaced. The file stays after the run, so the next run with the same size skips the writing.
bool makeFile(const std::wstring& path, std::uint64_t size)
{
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info) &&
        ((std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow) == size)
        return true;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    std::vector<unsigned char> chunk(kChunk);
    for (std::size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<unsigned char>(i * 7 + i / 251);
    bool ok = true;
    for (std::uint64_t done = 0; ok && done < size; done += kChunk) {
        // The last piece is cut to what remains: 2.5 MiB would be written as 1, 1 and 0.5 MiB.
        DWORD n = static_cast<DWORD>(std::min<std::uint64_t>(kChunk, size - done)), written = 0;
        ok = WriteFile(h, chunk.data(), n, &written, nullptr) && written == n;
    }
    CloseHandle(h);
    return ok;
}

// The baseline for the ratios. A file that cannot be opened yields 0 bytes, which main notices as
// a wrong amount.
std::uint64_t plainReadFile(const std::wstring& path, std::vector<unsigned char>& sink)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    std::uint64_t total = 0;
    DWORD n = 0;
    // At the end of the file ReadFile succeeds with 0 bytes, so both conditions are needed: one
    // stops on an error, the other at the end.
    while (ReadFile(h, sink.data(), kChunk, &n, nullptr) && n > 0)
        total += n;
    CloseHandle(h);
    return total;
}

// A byte stream of plain cached ReadFile calls, so that the read-ahead layers can be
// measured apart from the library's uncached file stream.
class PlainFileStream final : public CInterface_Impl<IReadStream, iid::ReadStream> {
public:
    // A failed open does not throw. It is kept in failed_, after which Read delivers nothing and
    // IsEOF is true.
    explicit PlainFileStream(const std::wstring& path)
        : h_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr))
    {
        LARGE_INTEGER size{};
        if (h_ != INVALID_HANDLE_VALUE && GetFileSizeEx(h_, &size))
            size_ = static_cast<std::uint64_t>(size.QuadPart);
        else
            failed_ = true;
    }
    ~PlainFileStream() override
    {
        if (h_ != INVALID_HANDLE_VALUE)
            CloseHandle(h_);
    }
    // Loops until the buffer is full, so a count below length means the end of the file or an
    // error. ReadExact relies on this when it compares the count with the length.
    std::uint32_t Read(void* buffer, std::uint32_t length) override
    {
        auto* out = static_cast<unsigned char*>(buffer);
        std::uint32_t done = 0;
        while (done < length && !failed_) {
            DWORD n = 0;
            // On an error n is 0, so the loop ends below and the bytes read before the error are
            // still counted and returned.
            if (!ReadFile(h_, out + done, length - done, &n, nullptr))
                failed_ = true;
            if (n == 0)
                break;
            done += n;
        }
        position_ += done;
        return done;
    }
    std::uint32_t ReadSome(void* buffer, std::uint32_t length) override { return Read(buffer, length); }
    // Compares with the size taken at opening. A failure counts as the end too, so that a loop
    // waiting for the end does not run on.
    bool IsEOF() override { return position_ >= size_ || failed_; }
    bool HasFailed() override { return failed_; }
    std::uint64_t GetPosition() override { return position_; }
    void* QuerySource(std::int32_t) override { return nullptr; }
    bool ReadExact(void* buffer, std::uint32_t length) override { return Read(buffer, length) == length; }
    // Skip and Rewind refuse: the stream only runs forward through Read, and position_ depends on
    // that.
    bool Skip(std::uint32_t) override { return false; }
    std::uint64_t GetSize() override { return size_; }
    bool Rewind() override { return false; }
    bool IsReadable() override { return !failed_; }

private:
    HANDLE h_;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
    bool failed_ = false;
};

// Chooses the source for fileStream. main sets it before each group of rounds, so all three ways
// built on fileStream use the same kind of source within a group.
bool gPlainSource = false;

Ref<IReadStream> fileStream(IManager* manager, const std::wstring& path)
{
    if (gPlainSource)
        return Ref<IReadStream>::adopt(new PlainFileStream(path));
    Ref<IString> name = Ref<IString>::adopt(manager->CreateStringW(path.c_str(), -1));
    return Ref<IReadStream>::adopt(manager->CreateFileReadStream(name.get(), 0, 0, nullptr));
}

std::uint64_t fileStreamAlone(IManager* manager, const std::wstring& path, std::vector<unsigned char>& sink,
                              bool* failed)
{
    Ref<IReadStream> file = fileStream(manager, path);
    std::uint64_t total = 0;
    // A count of 0 can mean the end or an error, so the stream is asked for a failure after the
    // loop.
    while (std::uint32_t n = file->Read(sink.data(), kChunk))
        total += n;
    *failed = file->HasFailed();
    return total;
}

std::uint64_t throughReadAhead(IManager* manager, const std::wstring& path, std::vector<unsigned char>& sink,
                               bool* failed)
{
    Ref<IReadStream> file = fileStream(manager, path);
    // The ring has room for four of the 1 MiB requests made below. The failure is asked of this
    // outer stream, the one being read. Being declared after file, it is released first, while the
    // source is still held.
    auto stream = Ref<IThreadedReadStream>::adopt(new CThreadBufferedReadStream(nullptr, file.get(), kRingBytes));
    std::uint64_t total = 0;
    while (std::uint32_t n = stream->Read(sink.data(), kChunk))
        total += n;
    *failed = stream->HasFailed();
    return total;
}

std::uint64_t throughTransferBuffer(IManager* manager, const std::wstring& path, std::vector<unsigned char>& sink,
                                    bool* failed, bool behindReadAhead = false)
{
    Ref<IReadStream> file = fileStream(manager, path);
    // The assignment drops the local reference to the source, so from here on the source depends
    // on the reference held by the read-ahead stream.
    if (behindReadAhead)
        file = Ref<IReadStream>::adopt(new CThreadBufferedReadStream(nullptr, file.get(), kRingBytes));
    auto buffer = Ref<CBuffer>::adopt(
        new CBuffer(nullptr, kDiscRingBlocks, kDiscBlock, kDiscBlocksPerRead, kDiscBlocksPerFill, -1));
    // The source has to be in place before the fill thread starts. The end of the function undoes
    // the steps in reverse: first the thread is stopped, then the memory is unlocked.
    buffer->AddReadStream(file.get(), BufferSourceFlags::BlockAligned);
    buffer->LockMemory();
    buffer->StartFillThread(kNoProgressChannel);
    std::uint64_t total = 0;
    for (;;) {
        std::int32_t blocks = 0;
        // The count comes back in blocks, not bytes.
        buffer->Read(sink.data(), &blocks);
        if (blocks > 0) {
            // A partly filled last block counts as a whole one, so the total is the file's size
            // rounded up to 2048: 5000 bytes would give 3 blocks, or 6144 bytes.
            total += static_cast<std::uint64_t>(blocks) * kDiscBlock;
            continue;
        }
        // Asked only when a read has delivered nothing. An empty read alone is not the end, as the
        // fill thread may merely be behind; in that case the loop waits and reads again.
        if (buffer->IsExhausted() || buffer->HasFailed())
            break;
        buffer->WaitForData();
    }
    *failed = buffer->HasFailed();
    buffer->Stop();
    buffer->UnlockMemory();
    return total;
}

double mibPerSecond(std::uint64_t bytes, double seconds) { return bytes / 1048576.0 / seconds; }

} // namespace

int main(int argc, char** argv)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring path = std::wstring(temp) + L"orbx-readahead-bench.bin";
    if (argc > 1) {
        // With a length of -1 the count includes the terminating zero: "a.bin" gives 6. The string
        // is made that long for the conversion and then cut to 5, as a zero left inside would
        // become part of the path.
        int n = MultiByteToWideChar(CP_ACP, 0, argv[1], -1, nullptr, 0);
        path.assign(static_cast<std::size_t>(n), L'\0');
        MultiByteToWideChar(CP_ACP, 0, argv[1], -1, path.data(), n);
        path.resize(static_cast<std::size_t>(n - 1));
    }
    // The shift turns MiB into bytes, so the size is always a whole number of 2048-byte blocks.
    std::uint64_t size = (argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024) << 20;
    if (!makeFile(path, size)) {
        std::fprintf(stderr, "cannot write the test file\n");
        return 1;
    }
    Ref<IManager> manager;
    if (!ORBX_CreateManager(1, manager.out())) {
        std::fprintf(stderr, "no manager\n");
        return 1;
    }
    // As a host that wants no debug output does: the buffer's per-read notices (classes 3
    // and 4, "debug that can come at a high rate") are filtered before they are built.
    const std::uint8_t filters[5] = {0, 0, 0, 1, 1};
    // The manager's own feedback object is handed back to it and only the filters change. The
    // temporary reference lasts until the end of the statement, so it covers the whole call.
    manager->SetFeedback(Ref<IFeedback>::adopt(manager->GetFeedback()).get(), filters);
    std::vector<unsigned char> sink(kChunk);
    plainReadFile(path, sink);  // the same cache state for every way

    // Collects failures over all runs without stopping them: the rates are still printed, followed
    // by a notice, and the exit code becomes 1.
    bool bad = false;
    std::printf("file: %llu MiB, best of %d runs\n", static_cast<unsigned long long>(size >> 20), kRounds);
    for (bool plainSource : {false, true}) {
    gPlainSource = plainSource;
    // Indexes: 0 plain loop, 1 read-ahead stream, 2 transfer buffer, 3 source alone, 4 both
    // layers. The report prints 4 before 3.
    double best[5] = {0, 0, 0, 0, 0};
    for (int round = 0; round < kRounds; ++round) {
        double t = now();
        std::uint64_t n = plainReadFile(path, sink);
        // The clock is read once the function has returned, so opening and closing the file count
        // as well. The values are rates, so the best is the largest.
        best[0] = std::max(best[0], mibPerSecond(n, now() - t));
        bad = bad || n != size;

        bool failed = false;
        t = now();
        n = throughReadAhead(manager.get(), path, sink, &failed);
        best[1] = std::max(best[1], mibPerSecond(n, now() - t));
        bad = bad || failed || n != size;

        t = now();
        n = throughTransferBuffer(manager.get(), path, sink, &failed);
        best[2] = std::max(best[2], mibPerSecond(n, now() - t));
        // The transfer buffer counts whole blocks, so the size is rounded up in the same way: 5000
        // gives 7047 / 2048 = 3 blocks, or 6144 bytes. A size in whole MiB stays as it is.
        bad = bad || failed || n != (size + kDiscBlock - 1) / kDiscBlock * kDiscBlock;

        t = now();
        n = throughTransferBuffer(manager.get(), path, sink, &failed, true);
        best[4] = std::max(best[4], mibPerSecond(n, now() - t));
        bad = bad || failed || n != (size + kDiscBlock - 1) / kDiscBlock * kDiscBlock;

        t = now();
        n = fileStreamAlone(manager.get(), path, sink, &failed);
        best[3] = std::max(best[3], mibPerSecond(n, now() - t));
        bad = bad || failed || n != size;
    }
    std::printf("%s\n", plainSource ? "source: a plain ReadFile byte stream" : "source: the library's file read stream");
    std::printf("plain ReadFile loop (1 MiB reads):        %8.1f MiB/s\n", best[0]);
    std::printf("thread-buffered read stream (4 MiB ring): %8.1f MiB/s  ratio %.2f\n", best[1], best[1] / best[0]);
    std::printf("transfer buffer (2048-byte blocks):       %8.1f MiB/s  ratio %.2f\n", best[2], best[2] / best[0]);
    std::printf("read-ahead stream, then transfer buffer:  %8.1f MiB/s  ratio %.2f\n", best[4], best[4] / best[0]);
    std::printf("the source alone:                         %8.1f MiB/s  ratio %.2f\n", best[3], best[3] / best[0]);
    }
    if (bad)
        std::printf("a run delivered the wrong amount or failed\n");
    // The streams and buffers were released inside the functions that made them; the manager's
    // reference goes last, before the library is cleaned up.
    manager.reset();
    ORBX_Cleanup();
    return bad ? 1 : 0;
}
