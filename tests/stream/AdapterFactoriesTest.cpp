// The manager's factories of the block adapters, read-ahead and weak streams hand out
// working objects with the arguments in their documented order.
#include <windows.h>

#include "FakeBlockStream.h"
#include "ReadAheadTestSupport.h"
#include "StreamTestSupport.h"

#include "orbx/IManager.h"
#include "orbx/IThreadedReadStream.h"
#include "orbx/IThreadedWeakReadStream.h"
#include "orbx/IVerifier.h"

#include <gtest/gtest.h>

using namespace orbx;
using namespace streamtest;

namespace {

using Bytes = std::vector<unsigned char>;

TEST(AdapterFactories, ManagerMakesEachKind)
{
    Ref<IManager> manager;
    ASSERT_TRUE(ORBX_CreateManager(1, manager.out()));
    auto source = Ref<FakeBlockStream>::adopt(new FakeBlockStream(pattern(100 * 2048), 2048));

    auto raw = Ref<IBlockReadStream>::adopt(
        manager->CreateConverterBlockReadStream(source.get(), 16, 288, 26, nullptr, nullptr, nullptr));
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->GetBlockSize(), 2352u);
    auto grouped = Ref<IBlockReadStream>::adopt(manager->CreateBlockingBlockStream(source.get(), 16, nullptr));
    ASSERT_TRUE(grouped);
    EXPECT_EQ(grouped->GetBlockCount(), 7u);
    auto window = Ref<IBlockReadStream>::adopt(manager->CreateProjectedBlockStream(source.get(), 10, 5, ~0ull, nullptr));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->GetSizeInBytes(), 5u * 2048);
    auto zeros = Ref<IBlockReadStream>::adopt(manager->CreateNullBlockStream(2048, 3, nullptr));
    ASSERT_TRUE(zeros);
    EXPECT_EQ(zeros->GetSizeInBytes(), 3u * 2048);
    const Bytes memory = pattern(4 * 512);
    auto cyclic = Ref<IBlockReadStream>::adopt(manager->CreateBufferBlockReadStream(memory.data(), 4, 10, 512, nullptr));
    ASSERT_TRUE(cyclic);
    EXPECT_EQ(cyclic->GetBlockCount(), 10u);
    IBlockReadStream* parts[] = {zeros.get(), window.get()};
    auto both = Ref<IBlockReadStream>::adopt(manager->CreateConcatBlockReadStream(parts, 2, nullptr));
    ASSERT_TRUE(both);
    EXPECT_EQ(both->GetBlockCount(), 8u);
    auto tolerant = Ref<IBlockReadStream>::adopt(manager->CreateIgnoreErrorBlockStream(window.get(), zeros.get(), nullptr));
    ASSERT_TRUE(tolerant);
    EXPECT_EQ(tolerant->GetBlockCount(), 5u);

    const Bytes data = pattern(5000);
    Ref<IReadStream> bytes = memoryStream(data);
    auto ahead = Ref<IThreadedReadStream>::adopt(manager->CreateThreadBufferedReadStream(bytes.get(), 1024, nullptr));
    ASSERT_TRUE(ahead);
    Bytes out(5000);
    EXPECT_TRUE(ahead->ReadExact(out.data(), 5000));
    EXPECT_EQ(out, data);

    bytes->Rewind();
    auto weak = Ref<IWeakReadStream>::adopt(manager->CreateReadStream2WeakReadStream(bytes.get()));
    ASSERT_TRUE(weak);
    EXPECT_TRUE(weak->CanRewind() && weak->CanVerify());
    EXPECT_EQ(weak->GetSize(), 5000u);
    IWeakReadStream* weakParts[] = {weak.get()};
    const double weights[] = {2.0};
    auto joined = Ref<IWeakReadStream>::adopt(manager->CreateConcatenatedWeakReadStreams(weakParts, weights, 1, 0));
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->GetSize(), 5000u);
    auto threaded = Ref<IThreadedWeakReadStream>::adopt(manager->CreateThreadedWeakReadStream(weak.get(), 2048, nullptr));
    ASSERT_TRUE(threaded);
    EXPECT_EQ(threaded->Read(out.data(), 5000), 5000u);
    EXPECT_EQ(out, data);

    bytes->Rewind();
    auto verifier = Ref<IVerifier>::adopt(manager->CreateReadStreamVerifier(bytes.get()));
    ASSERT_TRUE(verifier);
    EXPECT_TRUE(verifier->Verify(data.data(), 5000));
}

} // namespace
