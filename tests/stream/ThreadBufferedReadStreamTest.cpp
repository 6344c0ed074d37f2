// The read-ahead byte stream over memory and file sources: every byte arrives in order
// whatever the ring's size, prefill and rewind, skips as reads, and sources that fail or
// come short are never taken for a clean end.
#include "ReadAheadTestSupport.h"
#include "StreamTestSupport.h"
#include "TestStreams.h"

#include "stream/CBlock2NormalReadStream.h"
#include "stream/CFileBlockStream.h"
#include "stream/CThreadBufferedReadStream.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace orbx;
using namespace streamtest;

namespace {

using Bytes = std::vector<unsigned char>;

Ref<IThreadedReadStream> readAhead(IReadStream* source, std::uint32_t bufferBytes, IStatusDevice* sd = nullptr)
{
    return Ref<IThreadedReadStream>::adopt(new CThreadBufferedReadStream(sd, source, bufferBytes));
}

Bytes readAll(IReadStream* s, std::uint32_t chunk)
{
    Bytes out, buffer(chunk);
    while (std::uint32_t n = s->Read(buffer.data(), chunk))
        out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    return out;
}

TEST(ThreadBufferedReadStream, DeliversTheSourceWhateverTheRingSize)
{
    struct Case {
        std::size_t size;
        std::uint32_t ring, chunk;
    } cases[] = {
        {300000, 1000, 4096}, {3000, 65536, 1}, {300000, 1 << 20, 100000}, {70000, 70000, 70000}, {0, 1000, 10},
    };
    for (const Case& c : cases) {
        const Bytes data = pattern(c.size);
        Ref<IReadStream> source = memoryStream(data);
        Ref<IThreadedReadStream> s = readAhead(source.get(), c.ring);
        EXPECT_EQ(s->GetSize(), c.size);
        EXPECT_EQ(readAll(s.get(), c.chunk), data) << c.ring << " " << c.chunk;
        EXPECT_TRUE(s->IsEOF());
        EXPECT_FALSE(s->HasFailed());
        EXPECT_EQ(s->GetPosition(), c.size);
    }
}

TEST(ThreadBufferedReadStream, ReadPastTheEndIsCutToSize)
{
    const Bytes data = pattern(5000);
    Ref<IReadStream> source = memoryStream(data);
    Ref<IThreadedReadStream> s = readAhead(source.get(), 1024);
    Bytes out(20000);
    EXPECT_EQ(s->Read(out.data(), 20000), 5000u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 5000), data);
    EXPECT_TRUE(s->IsEOF());
    EXPECT_EQ(s->Read(out.data(), 10), 0u);
    EXPECT_FALSE(s->ReadExact(out.data(), 1));
}

TEST(ThreadBufferedReadStream, PrefillThenReadAndRewind)
{
    const Bytes data = pattern(50000);
    Ref<IReadStream> source = memoryStream(data);
    Ref<IThreadedReadStream> s = readAhead(source.get(), 8192);
    EXPECT_TRUE(s->Prefill());
    EXPECT_EQ(source->GetPosition(), 8192u);
    EXPECT_TRUE(s->Prefill());  // another pass finds the ring full
    EXPECT_EQ(source->GetPosition(), 8192u);

    Bytes out(30000);
    EXPECT_TRUE(s->ReadExact(out.data(), 30000));
    EXPECT_EQ(out, Bytes(data.begin(), data.begin() + 30000));
    EXPECT_TRUE(s->Prefill());

    EXPECT_TRUE(s->Rewind());
    EXPECT_EQ(s->GetPosition(), 0u);
    EXPECT_EQ(readAll(s.get(), 7000), data);
}

// Skips are reads of at most 2048 bytes: the consumer's cursor shows each one.
TEST(ThreadBufferedReadStream, SkipReadsInSteps)
{
    const Bytes data = pattern(10000);
    Ref<IReadStream> source = memoryStream(data);
    auto device = Ref<KeepingStatusDevice>::adopt(new KeepingStatusDevice);
    Ref<IThreadedReadStream> s = readAhead(source.get(), 8192, device.get());
    ASSERT_TRUE(s->Prefill());
    EXPECT_TRUE(s->Skip(5000));
    EXPECT_EQ(s->GetPosition(), 5000u);
    EXPECT_EQ(device->values(34, "READCURSOR"), (std::vector<std::int32_t>{0, 2048, 4096}));
    Bytes out(100);
    ASSERT_EQ(s->Read(out.data(), 100), 100u);
    EXPECT_EQ(out, Bytes(data.begin() + 5000, data.begin() + 5100));
    EXPECT_FALSE(s->Skip(6000));
    EXPECT_TRUE(s->IsEOF());
}

TEST(ThreadBufferedReadStream, SourcesThatFailOrComeShortFailTheStream)
{
    struct Case {
        const char* what;
        std::uint64_t failAfter, claimed;
    } cases[] = {
        {"fails half-way", 150000, 0},
        {"ends before its size", FlakyStream::kNever, 400000},
    };
    for (const Case& c : cases) {
        auto source = Ref<FlakyStream>::adopt(new FlakyStream(pattern(300000), c.failAfter, c.claimed));
        Ref<IThreadedReadStream> s = readAhead(source.get(), 65536);
        Bytes got = readAll(s.get(), 50000);
        EXPECT_TRUE(s->HasFailed()) << c.what;
        EXPECT_LE(got.size(), 300000u) << c.what;
        EXPECT_EQ(got, pattern(got.size())) << c.what;
        Bytes more(10);
        EXPECT_EQ(s->Read(more.data(), 10), 0u) << c.what;
        EXPECT_TRUE(s->Rewind()) << c.what;
        EXPECT_FALSE(s->HasFailed()) << c.what;
    }
}

TEST(ThreadBufferedReadStream, NoRingMeansAFailedStream)
{
    const Bytes data = pattern(100);
    Ref<IReadStream> source = memoryStream(data);
    auto device = Ref<KeepingStatusDevice>::adopt(new KeepingStatusDevice);
    ORBX_SetLastError(0, nullptr);
    Ref<IThreadedReadStream> s = readAhead(source.get(), 0, device.get());
    EXPECT_EQ(ORBX_GetLastError(), -120);
    EXPECT_EQ(device->values(-120, "BYTES"), (std::vector<std::int32_t>{0}));
    Bytes out(10);
    EXPECT_EQ(s->Read(out.data(), 10), 0u);
    EXPECT_TRUE(s->HasFailed());
    EXPECT_FALSE(s->Prefill());
}

TEST(ThreadBufferedReadStream, QueriesGiveTheThreadedSide)
{
    Bytes data = pattern(10);
    Ref<IReadStream> source = memoryStream(data);
    Ref<IThreadedReadStream> s = readAhead(source.get(), 100);
    for (std::int32_t n : {0, 12, 144, 163}) {
        void* out = nullptr;
        EXPECT_TRUE(s->QueryInterface(n, &out)) << n;
        EXPECT_EQ(out, static_cast<void*>(s.get())) << n;
        s->Release();
    }
    void* none = nullptr;
    EXPECT_FALSE(s->QueryInterface(26, &none));
}

// A 1 MiB file read through the file streams and the read-ahead; sha256sum on Linux
// compares what came out with the file (ORBX_READAHEAD_OUT names the folder).
TEST(ThreadBufferedReadStream, MebibyteFileThroughTheReadAhead)
{
    TempDir dir;
    std::wstring folder = linuxPathFromEnv("ORBX_READAHEAD_OUT");
    std::wstring path = folder.empty() ? dir.write(L"source.bin", 1 << 20) : folder + L"\\source.bin";
    if (!folder.empty()) {
        FILE* f = _wfopen(path.c_str(), L"wb");
        ASSERT_NE(f, nullptr);
        Bytes bytes = pattern(1 << 20);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    auto file = Ref<IBlockReadStream>::adopt(new CFileBlockStream(nullptr, wstr(path).get()));
    auto bytes = Ref<IReadStream>::adopt(new CBlock2NormalReadStream(nullptr, file.get(), 8, 0, 0));
    Ref<IThreadedReadStream> s = readAhead(bytes.get(), 256 * 1024);
    Bytes got = readAll(s.get(), 100000);
    EXPECT_FALSE(s->HasFailed());
    EXPECT_EQ(got, readFile(path));
    if (!folder.empty()) {
        FILE* f = _wfopen((folder + L"\\through.bin").c_str(), L"wb");
        ASSERT_NE(f, nullptr);
        fwrite(got.data(), 1, got.size(), f);
        fclose(f);
    }
}

} // namespace
