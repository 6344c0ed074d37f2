// Weak streams: what a wrapped byte stream says it can do, weighted progress and sizes of
// a concatenation, the read-ahead over a weak stream, and the verifier.
#include "ReadAheadTestSupport.h"
#include "StreamTestSupport.h"
#include "TestStreams.h"

#include "stream/CConcatenatedWeakReadStreams.h"
#include "stream/CReadStream2WeakReadStream.h"
#include "stream/CReadStreamVerifier.h"
#include "stream/CThreadedWeakReadStream.h"

#include <gtest/gtest.h>

using namespace orbx;
using namespace streamtest;

namespace {

using Bytes = std::vector<unsigned char>;

Ref<IWeakReadStream> weak(IReadStream* source, std::uint32_t capabilities = kAllWeakCapabilities)
{
    return Ref<IWeakReadStream>::adopt(new CReadStream2WeakReadStream(source, capabilities));
}

Ref<IWeakReadStream> concat(std::vector<Ref<IWeakReadStream>>& parts, const std::vector<double>& weights)
{
    std::vector<IWeakReadStream*> raw;
    for (auto& p : parts)
        raw.push_back(p.get());
    return Ref<IWeakReadStream>::adopt(new CConcatenatedWeakReadStreams(
        raw.data(), weights.empty() ? nullptr : weights.data(), static_cast<std::uint32_t>(raw.size())));
}

TEST(ReadStream2WeakReadStream, CapabilitiesSayWhatItAnswers)
{
    const Bytes data = pattern(1000);
    Ref<IReadStream> source = memoryStream(data);
    Ref<IWeakReadStream> none = weak(source.get(), 0);
    EXPECT_FALSE(none->CanRewind());
    EXPECT_FALSE(none->Rewind());
    EXPECT_FALSE(none->CanVerify());
    IVerifier* verifier = reinterpret_cast<IVerifier*>(1);
    EXPECT_FALSE(none->CreateVerifier(&verifier));
    EXPECT_EQ(none->GetSize(), kUnknownSize);
    EXPECT_EQ(none->GetProgress(), -1.0);

    Ref<IWeakReadStream> all = weak(source.get());
    EXPECT_EQ(all->GetSize(), 1000u);
    Bytes out(250);
    EXPECT_EQ(all->Read(out.data(), 250), 250u);
    EXPECT_DOUBLE_EQ(all->GetProgress(), 0.25);
    EXPECT_TRUE(all->Rewind());
    EXPECT_EQ(all->GetPosition(), 0u);

    const Bytes nothing;
    Ref<IReadStream> empty = memoryStream(nothing);
    EXPECT_EQ(weak(empty.get())->GetProgress(), 1.0);
}

TEST(ConcatenatedWeakReadStreams, ProgressIsWeightedByPart)
{
    const Bytes a = pattern(100), b = pattern(100, 100), c = pattern(100, 200);
    Ref<IReadStream> sa = memoryStream(a), sb = memoryStream(b), sc = memoryStream(c);
    struct Case {
        const char* what;
        std::vector<double> weights;
        std::uint32_t secondCapabilities;
        double expected;
    } cases[] = {
        {"weights 1, 1, 2", {1, 1, 2}, kAllWeakCapabilities, 0.375},
        {"part without progress", {1, 1, 2}, kAllWeakCapabilities & ~8u, -1.0},
        {"all weights 0", {0, 0, 0}, kAllWeakCapabilities, 0.0},
    };
    for (const Case& k : cases) {
        sa->Rewind(), sb->Rewind(), sc->Rewind();
        std::vector<Ref<IWeakReadStream>> parts = {weak(sa.get()), weak(sb.get(), k.secondCapabilities),
                                                   weak(sc.get())};
        Ref<IWeakReadStream> s = concat(parts, k.weights);
        Bytes out(150);
        ASSERT_EQ(s->Read(out.data(), 150), 150u) << k.what;
        EXPECT_DOUBLE_EQ(s->GetProgress(), k.expected) << k.what;
    }
}

TEST(ConcatenatedWeakReadStreams, SizesAndEnds)
{
    const Bytes empty, ten = pattern(10), twenty = pattern(20, 10);
    Ref<IReadStream> s0 = memoryStream(empty), s1 = memoryStream(ten), s2 = memoryStream(twenty);
    std::vector<Ref<IWeakReadStream>> parts = {weak(s0.get()), weak(s1.get()), weak(s2.get(), 1 | 4 | 8)};
    Ref<IWeakReadStream> s = concat(parts, {});
    EXPECT_EQ(s->GetSize(), kUnknownSize);
    Bytes out(100);
    EXPECT_EQ(s->Read(out.data(), 100), 30u);
    out.resize(30);
    EXPECT_EQ(out, pattern(30));
    EXPECT_TRUE(s->IsEOF());
    EXPECT_EQ(s->GetSize(), 30u);
    EXPECT_EQ(s->GetProgress(), 1.0);
    EXPECT_EQ(s->Read(out.data(), 10), 0u);

    EXPECT_TRUE(s->Rewind());
    EXPECT_EQ(s->ReadSome(out.data(), 30), 10u);
    EXPECT_FALSE(s->CanVerify());
}

TEST(ConcatenatedWeakReadStreams, FailingPartOrNoRewind)
{
    auto flaky = Ref<FlakyStream>::adopt(new FlakyStream(pattern(100), 50));
    const Bytes ten = pattern(10);
    Ref<IReadStream> first = memoryStream(ten);
    std::vector<Ref<IWeakReadStream>> parts = {weak(first.get()), weak(flaky.get())};
    Ref<IWeakReadStream> s = concat(parts, {});
    Bytes out(100);
    EXPECT_EQ(s->Read(out.data(), 100), 0u);
    EXPECT_TRUE(s->HasFailed());
    EXPECT_EQ(s->GetPosition(), 0u);
    EXPECT_TRUE(s->Rewind());
    EXPECT_FALSE(s->HasFailed());

    std::vector<Ref<IWeakReadStream>> fixed = {weak(first.get()), weak(first.get(), 2)};
    Ref<IWeakReadStream> once = concat(fixed, {});
    EXPECT_FALSE(once->CanRewind());
    EXPECT_FALSE(once->Rewind());
    EXPECT_TRUE(once->HasFailed());
}

TEST(ThreadedWeakReadStream, ReadsAheadOnItsThread)
{
    const Bytes data = pattern(400000);
    Ref<IReadStream> source = memoryStream(data);
    Ref<IWeakReadStream> inner = weak(source.get());
    auto s = Ref<IThreadedWeakReadStream>::adopt(new CThreadedWeakReadStream(nullptr, inner.get(), 30000));
    EXPECT_EQ(s->GetSize(), 400000u);
    ASSERT_TRUE(s->StartReadAhead());
    Bytes first(1000);
    std::uint32_t some = s->ReadSome(first.data(), 1000);  // may be 0 before the filler delivers
    EXPECT_LE(some, 1000u);
    Bytes rest(400000);
    std::uint32_t got = s->Read(rest.data(), 400000 - some);
    EXPECT_EQ(some + got, 400000u);
    Bytes all(first.begin(), first.begin() + some);
    all.insert(all.end(), rest.begin(), rest.begin() + got);
    EXPECT_EQ(all, data);
    EXPECT_TRUE(s->IsEOF());
    EXPECT_FALSE(s->HasFailed());

    EXPECT_TRUE(s->Rewind());
    ASSERT_TRUE(s->Prefill());
    Bytes again(5000);
    EXPECT_EQ(s->Read(again.data(), 5000), 5000u);
    EXPECT_EQ(again, pattern(5000));
    s->StopReadAhead();
    EXPECT_TRUE(s->CanVerify());

    void* out = nullptr;
    for (std::int32_t n : {0, 161, 163, 178}) {
        EXPECT_TRUE(s->QueryInterface(n, &out)) << n;
        s->Release();
    }
}

TEST(ThreadedWeakReadStream, FailingSourceFailsTheStream)
{
    auto flaky = Ref<FlakyStream>::adopt(new FlakyStream(pattern(200000), 100000));
    Ref<IWeakReadStream> inner = weak(flaky.get());
    auto s = Ref<IThreadedWeakReadStream>::adopt(new CThreadedWeakReadStream(nullptr, inner.get(), 16384));
    Bytes out(200000);
    std::uint32_t got = s->Read(out.data(), 200000);
    EXPECT_LE(got, 100000u);
    EXPECT_TRUE(s->HasFailed());
    EXPECT_EQ(s->Read(out.data(), 10), 0u);
}

TEST(ReadStreamVerifier, ComparesWithTheNextBytes)
{
    const Bytes data = pattern(3048);
    Ref<IReadStream> source = memoryStream(data);
    auto v = Ref<IVerifier>::adopt(new CReadStreamVerifier(source.get()));
    EXPECT_EQ(v->GetSize(), 3048u);
    EXPECT_TRUE(v->Verify(data.data(), 2048));
    EXPECT_EQ(v->GetPosition(), 2048u);
    EXPECT_FALSE(v->Verify(pattern(2048).data(), 2048));  // only 1000 bytes left
    EXPECT_TRUE(v->Restart());
    Bytes changed = data;
    changed[1500] ^= 1;
    EXPECT_FALSE(v->Verify(changed.data(), 2048));
    EXPECT_TRUE(v->Restart());
    EXPECT_TRUE(v->Verify(data.data(), 3048));

    Ref<IWeakReadStream> w = weak(source.get());
    IVerifier* made = nullptr;
    ASSERT_TRUE(w->CreateVerifier(&made));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->Restart());
    EXPECT_TRUE(made->Verify(data.data(), 100));
    made->Release();
}

} // namespace
