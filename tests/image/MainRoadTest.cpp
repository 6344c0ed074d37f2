// The main road's image end to end: a genisoimage ISO made at build time becomes the image
// that the data-disc creator hands the writer (one mode-1 track of 2048-byte user data
// behind a 150-block pregap), and is drained through the fragmented form and the stream
// over its fragments, as the writer drains it. When ORBX_MAINROAD_OUT names a file the
// bytes go there, for cmp and the ISO tools to judge on Linux.
#include "ImageTestSupport.h"

#include "image/CFragmentedDiscImageStream.h"
#include "image/CSessionData_Impl.h"
#include "image/CSessioned2FragmentedDiscImage.h"
#include "image/CSessionedDiscImage_Impl.h"
#include "orbx/IVerifier.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

using namespace orbx;
using namespace imagetest;

namespace {

std::filesystem::path windowsPath(const char* linuxPath)
{
    std::string p = std::string("Z:") + linuxPath;
    for (char& c : p)
        if (c == '/')
            c = '\\';
    return std::filesystem::path(p);
}

std::vector<unsigned char> readAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

void countFragment(void* context, IDiscImageFragment*) { ++*static_cast<int*>(context); }

// The verifier compares in runs of a drive's reads.
bool verifyInRuns(IVerifier* v, const std::vector<unsigned char>& bytes)
{
    constexpr std::size_t kRun = 32 * 2048;
    for (std::size_t at = 0; at < bytes.size(); at += kRun)
        if (!v->Verify(bytes.data() + at, std::min(kRun, bytes.size() - at)))
            return false;
    return v->GetPosition() == bytes.size();
}

TEST(MainRoad, DataDiscImageDrainsThroughItsFragments)
{
    if (std::string(ORBX_MAINROAD_ISO).empty())
        GTEST_SKIP() << "genisoimage was not found when the build was configured";
    const std::filesystem::path source = windowsPath(ORBX_MAINROAD_ISO);
    const std::vector<unsigned char> iso = readAll(source);
    ASSERT_FALSE(iso.empty());
    ASSERT_EQ(iso.size() % 2048, 0u);
    const auto isoBlocks = static_cast<std::int32_t>(iso.size() / 2048);

    Ref<IManager> m = manager();
    Ref<IBlockReadStream> pregap = Ref<IBlockReadStream>::adopt(m->CreateNullBlockStream(2048, 150, nullptr));
    Ref<IBlockReadStream> volume = fileBlocks(source, 2048);
    ASSERT_TRUE(pregap && volume);
    IBlockReadStream* parts[] = {pregap.get(), volume.get()};
    Ref<IBlockReadStream> sessionStream = Ref<IBlockReadStream>::adopt(m->CreateConcatBlockReadStream(parts, 2, nullptr));
    ASSERT_TRUE(sessionStream);

    auto d = Ref<CSessionDesc_Impl>::adopt(new CSessionDesc_Impl());
    d->SetTrackCount(1);
    d->SetReadMode(4);
    d->SetBlockSize(2048);
    d->SetTrackMode(0, 1);
    d->SetSectorFormat(0, 8);
    d->SetControl(0, 4);
    d->SetPregap(0, 150);
    d->SetTrackStart(0, 0);
    d->SetTrackLength(0, isoBlocks);
    d->SetTrackNumber(0, 1);
    ASSERT_EQ(d->GetTotalBlocks(), 150 + isoBlocks);
    ASSERT_EQ(sessionStream->GetBlockCount(), std::uint64_t(150 + isoBlocks));

    auto sessioned = Ref<CSessionedDiscImage_Impl>::adopt(new CSessionedDiscImage_Impl());
    auto session = Ref<ISessionData>::adopt(new CSessionData_Impl(d.get(), sessionStream.get()));
    Ref<IDiscImageVerifier> verifier = Ref<IDiscImageVerifier>::adopt(sessioned->CreateVerifier(session.get(), 1.0, nullptr));
    ASSERT_TRUE(verifier);
    sessioned->AddSession(session.get(), verifier.get());

    auto image = Ref<IFragmentedDiscImage>::adopt(new CSessioned2FragmentedDiscImage(sessioned.get(), nullptr));
    sessioned.reset();
    int fragments = 0;
    auto stream = Ref<IWeakReadStream>::adopt(new CFragmentedDiscImageStream(image.get(), nullptr, countFragment, &fragments));
    std::vector<unsigned char> out;
    std::vector<unsigned char> chunk(1 << 20);
    while (std::uint32_t n = stream->Read(chunk.data(), std::uint32_t(chunk.size())))
        out.insert(out.end(), chunk.begin(), chunk.begin() + n);
    EXPECT_FALSE(stream->HasFailed());
    EXPECT_EQ(fragments, 1);
    ASSERT_EQ(out.size(), iso.size());
    EXPECT_TRUE(out == iso);

    if (const char* target = std::getenv("ORBX_MAINROAD_OUT")) {
        std::ofstream file(windowsPath(target), std::ios::binary);
        file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
        ASSERT_TRUE(file.good());
    }

    // What the writer's verification reads back: the disc from address 0 as user data.
    image->SelectQueue(1);
    ASSERT_EQ(image->Next(0), kNextAdvanced);
    Ref<IDiscImageVerifier> entry = Ref<IDiscImageVerifier>::adopt(image->GetCurrentVerifier());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->GetStart(), 0);
    EXPECT_EQ(entry->GetReadMode(), 4);
    Ref<IVerifier> compare = Ref<IVerifier>::adopt(entry->GetVerifier());
    ASSERT_TRUE(compare);
    EXPECT_EQ(compare->GetSize(), iso.size());
    EXPECT_TRUE(verifyInRuns(compare.get(), out));
    ASSERT_TRUE(compare->Restart());
    out[out.size() / 2 + 1234] ^= 0x20;
    EXPECT_FALSE(verifyInRuns(compare.get(), out));
    EXPECT_EQ(image->Next(0), kNextEnded);
}

} // namespace
