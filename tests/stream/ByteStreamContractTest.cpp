// The byte-stream contract over every kind of stream: one fixture builds each variant over
// known bytes, and each behaviour is a table run over all of them.
#include "FakeBlockStream.h"
#include "StreamTestSupport.h"

#include "orbx/OrbxExports.h"
#include "stream/CBackupOnErrorStream.h"
#include "stream/CBlock2NormalReadStream.h"
#include "stream/CBufferReadStream.h"
#include "stream/CConcatReadStream.h"
#include "stream/CFileBlockStream.h"
#include "stream/CNullStream.h"
#include "stream/COnDemandStream.h"
#include "stream/CSectionedReadStream.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orbx;
using namespace streamtest;

namespace {

constexpr std::size_t kSize = 30000;

struct Variant {
    const char* name;
    std::function<Ref<IReadStream>()> make;
    std::vector<unsigned char> content;
};

class ByteStreams : public ::testing::Test {
protected:
    ByteStreams() : data_(pattern(kSize)), file_(dir_.write(L"content.bin", data_)) {}

    Ref<IReadStream> memory(std::size_t from, std::size_t size)
    {
        return Ref<IReadStream>::adopt(
            new CBufferReadStream(nullptr, data_.data() + from, static_cast<std::uint32_t>(size), nullptr));
    }

    std::vector<Variant> variants()
    {
        std::vector<Variant> v;
        v.push_back({"memory", [this] { return memory(0, kSize); }, data_});
        v.push_back({"null", [] { return Ref<IReadStream>::adopt(new CNullStream(nullptr, 1, kSize)); },
                     std::vector<unsigned char>(kSize, 0)});
        v.push_back({"file", [this] {
                         Ref<IString> name = wstr(file_);
                         Ref<IBlockReadStream> b = Ref<IBlockReadStream>::adopt(new CFileBlockStream(nullptr, name.get()));
                         return Ref<IReadStream>::adopt(new CBlock2NormalReadStream(nullptr, b.get(), 10, 0, 0));
                     },
                     data_});
        v.push_back({"block window", [] {
                         Ref<IBlockReadStream> b = Ref<IBlockReadStream>::adopt(new FakeBlockStream(pattern(40000), 2048));
                         return Ref<IReadStream>::adopt(new CBlock2NormalReadStream(nullptr, b.get(), 3, 1000, kSize));
                     },
                     pattern(kSize, 1000)});
        v.push_back({"section", [this] {
                         Ref<IReadStream> m = memory(0, kSize);
                         return Ref<IReadStream>::adopt(new CSectionedReadStream(nullptr, m.get(), 100, kSize - 200));
                     },
                     pattern(kSize - 200, 100)});
        v.push_back({"concat", [this] {
                         Ref<IReadStream> a = memory(0, 10000), b = memory(10000, 0), c = memory(10000, 20000);
                         IReadStream* parts[] = {a.get(), b.get(), c.get()};
                         return Ref<IReadStream>::adopt(new CConcatReadStream(nullptr, parts, 3));
                     },
                     data_});
        v.push_back({"on demand", [this] {
                         return Ref<IReadStream>::adopt(new COnDemandStream(
                             nullptr, [](void* self) { return static_cast<ByteStreams*>(self)->memory(0, kSize).detach(); },
                             [](IReadStream* s, void*) { s->Release(); }, this, kSize));
                     },
                     data_});
        v.push_back({"backup on error", [this] {
                         Ref<IReadStream> p = memory(0, kSize);
                         Ref<IReadStream> z = Ref<IReadStream>::adopt(new CNullStream(nullptr, 1, kSize));
                         return Ref<IReadStream>::adopt(new CBackupOnErrorStream(nullptr, p.get(), z.get(), 0));
                     },
                     data_});
        return v;
    }

    std::vector<unsigned char> data_;
    TempDir dir_;
    std::wstring file_;
};

std::vector<unsigned char> readAll(IReadStream* s, std::uint32_t chunk)
{
    std::vector<unsigned char> out, buffer(chunk);
    while (std::uint32_t n = s->Read(buffer.data(), chunk))
        out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    return out;
}

TEST_F(ByteStreams, ReadInAnyChunkDeliversTheContentThenNothing)
{
    for (const Variant& v : variants())
        for (std::uint32_t chunk : {1u, 4095u, 8192u, 100000u}) {
            Ref<IReadStream> s = v.make();
            EXPECT_EQ(s->GetSize(), v.content.size()) << v.name;
            EXPECT_EQ(readAll(s.get(), chunk), v.content) << v.name << " in chunks of " << chunk;
            EXPECT_TRUE(s->IsEOF()) << v.name;
            EXPECT_FALSE(s->HasFailed()) << v.name;
            EXPECT_EQ(s->GetPosition(), v.content.size()) << v.name;
        }
}

TEST_F(ByteStreams, EmptyReadsAndSkipsChangeNothing)
{
    for (const Variant& v : variants()) {
        Ref<IReadStream> s = v.make();
        unsigned char b = 0;
        EXPECT_TRUE(s->Skip(10)) << v.name;
        EXPECT_EQ(s->Read(&b, 0), 0u) << v.name;
        EXPECT_TRUE(s->Skip(0)) << v.name;
        EXPECT_EQ(s->GetPosition(), 10u) << v.name;
        ASSERT_EQ(s->Read(&b, 1), 1u) << v.name;
        EXPECT_EQ(b, v.content[10]) << v.name;
    }
}

TEST_F(ByteStreams, SkipToTheEndThenOneByteMoreIsRefused)
{
    for (const Variant& v : variants()) {
        Ref<IReadStream> s = v.make();
        unsigned char b[3];
        ASSERT_EQ(s->Read(b, 3), 3u) << v.name;
        EXPECT_TRUE(s->Skip(static_cast<std::uint32_t>(v.content.size() - 3))) << v.name;
        EXPECT_TRUE(s->IsEOF()) << v.name;
        EXPECT_FALSE(s->Skip(1)) << v.name;
        EXPECT_EQ(s->GetPosition(), v.content.size()) << v.name;
        EXPECT_EQ(s->Read(b, 1), 0u) << v.name;
    }
}

TEST_F(ByteStreams, RewindStartsAgainFromTheFirstByte)
{
    for (const Variant& v : variants()) {
        Ref<IReadStream> s = v.make();
        std::vector<unsigned char> all(v.content.size());
        ASSERT_EQ(s->Read(all.data(), 5000), 5000u) << v.name;
        EXPECT_TRUE(s->Rewind()) << v.name;
        EXPECT_EQ(s->GetPosition(), 0u) << v.name;
        EXPECT_TRUE(s->ReadExact(all.data(), static_cast<std::uint32_t>(all.size()))) << v.name;
        EXPECT_EQ(all, v.content) << v.name;
        EXPECT_TRUE(s->Rewind()) << v.name;
        EXPECT_TRUE(s->IsReadable()) << v.name;
    }
}

TEST_F(ByteStreams, AnswerTheirInterfaceNumbers)
{
    for (const Variant& v : variants()) {
        Ref<IReadStream> s = v.make();
        for (std::int32_t n : {0, 12, 163}) {
            void* out = nullptr;
            EXPECT_TRUE(s->QueryInterface(n, &out)) << v.name << " " << n;
            EXPECT_EQ(out, static_cast<void*>(s.get())) << v.name;
            if (out)
                s->Release();
        }
        void* out = reinterpret_cast<void*>(1);
        EXPECT_FALSE(s->QueryInterface(26, &out)) << v.name;
        EXPECT_EQ(out, nullptr);
    }
}

} // namespace
