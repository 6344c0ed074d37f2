// Pairs of bytes exchanged whatever the reads and skips that cross them.
#include "FormatTestSupport.h"
#include "ImageFileSupport.h"

#include "orbx/IManager.h"
#include "orbx/Ref.h"
#include "format/CByteSwappedReadStream.h"
#include "core/ProjectManager.h"
#include "orbx/IReadStream.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace orbx;
using imagefiletest::Bytes;

namespace {

TEST(ByteSwappedReadStream, PairsCountFromByteZeroAcrossReadsAndSkipsOfAnyLength)
{
    // An odd size: the last byte has no partner and comes as it stands.
    const Bytes source = imagefiletest::pattern(41, 3);
    Bytes swapped = source;
    for (std::size_t i = 0; i + 1 < swapped.size(); i += 2)
        std::swap(swapped[i], swapped[i + 1]);
    // Steps: a positive count reads, a negative one skips.
    const std::vector<int> plans[] = {
        {41},
        {1, 1, 1, 2, 3, 5, 8, 20},
        {3, -1, 4, -3, 2, -5, 7, 16},
        {-7, 1, -2, 31},
        {40, 1},
    };
    for (const std::vector<int>& plan : plans) {
        Ref<IReadStream> buffer = Ref<IReadStream>::adopt(
            ProjectManager()->CreateBufferReadStream(source.data(), std::uint32_t(source.size()), nullptr));
        CByteSwappedReadStream stream(buffer.get());
        std::size_t at = 0;
        for (const int step : plan) {
            SCOPED_TRACE(testing::Message() << "at " << at << ", step " << step);
            if (step < 0) {
                ASSERT_TRUE(stream.Skip(std::uint32_t(-step)));
                at += std::size_t(-step);
            } else {
                Bytes got(static_cast<std::size_t>(step));
                ASSERT_EQ(stream.Read(got.data(), std::uint32_t(step)), std::uint32_t(step));
                EXPECT_EQ(got, Bytes(swapped.begin() + std::ptrdiff_t(at), swapped.begin() + std::ptrdiff_t(at + step)));
                at += std::size_t(step);
            }
            EXPECT_EQ(stream.GetPosition(), at);
        }
        EXPECT_TRUE(stream.IsEOF());
        std::uint8_t more = 0;
        EXPECT_EQ(stream.Read(&more, 1), 0u);
        EXPECT_FALSE(stream.Skip(1));
        // Back at the start, the pairs are the same again.
        ASSERT_TRUE(stream.Rewind());
        Bytes again(3);
        ASSERT_TRUE(stream.ReadExact(again.data(), 3));
        EXPECT_EQ(again, Bytes(swapped.begin(), swapped.begin() + 3));
        EXPECT_FALSE(stream.ReadExact(again.data(), 39)) << "38 bytes are left";
    }
}

} // namespace
