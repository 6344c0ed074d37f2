// Volumes that the builder and the file-system control filled, written sparse for the Linux
// half (check_volume_builder.sh) to judge with isoinfo: a slice of the base disc as a file
// at its old sector, a file sharing another's data, and directories made by path.
#include "VolumeBuilderSupport.h"

#include "fs/CStreamToNodeMap.h"
#include "fs/CVolumeFilesystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace orbx;
using namespace fstest;

namespace {

void writeSparse(CISOVolume* volume, const std::string& path)
{
    Ref<IReadStream> c = Ref<IReadStream>::adopt(volume->GetContentStream());
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->Rewind());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::vector<std::uint8_t> buffer(64 * 2048);
    std::uint64_t left = c->GetSize();
    while (left) {
        const auto n = std::uint32_t(std::min<std::uint64_t>(left, buffer.size()));
        ASSERT_TRUE(c->ReadExact(buffer.data(), n));
        bool zero = true;
        for (std::uint32_t i = 0; zero && i < n; ++i)
            zero = buffer[i] == 0;
        if (zero && left > n)
            std::fseek(f, long(n), SEEK_CUR);
        else
            ASSERT_EQ(std::fwrite(buffer.data(), 1, n, f), n);
        left -= n;
    }
    std::fclose(f);
}

TEST(VolumeBuilderPair, WritesVolumesForIsoinfo)
{
    const char* out = std::getenv("ORBX_VOLUME_BUILDER_OUT");
    ASSERT_NE(out, nullptr);
    {
        BuilderWorld w;
        Ref<IDataComponentFolder> docs = w.folder(w.root.get(), "DOCS", "DOCS");
        Ref<StreamCreator> text = Ref<StreamCreator>::adopt(new StreamCreator(std::string(3000, 'a')));
        w.file(docs.get(), "A.TXT", "A.TXT", text.get());
        w.link(w.root.get(), "OLD.BIN", "OLD.BIN", "embobj:MMCDISC:/1/2/0#flat:slice(1048576,4096)");
        w.builder->SetBaseDiscLocator(str("mmcdisc:/1/2/0").get());
        w.attach();
        // Added once A.TXT has its volume file, which the copy shares.
        w.link(w.root.get(), "COPY.TXT", "COPY.TXT", "/DOCS/A.TXT");
        ASSERT_TRUE(w.at("OLD.BIN"));
        ASSERT_TRUE(w.volume->Build(0));
        writeSparse(w.volume.get(), std::string(out) + "/sources.iso");
    }
    {
        BuilderWorld w;
        CStreamToNodeMap streams;
        Ref<IFilesystemControl> control = Ref<IFilesystemControl>::adopt(
            CreateVolumeFilesystem(w.status.get(), nullptr, w.volume.get(), nullptr, &streams, ~std::uint64_t(0)));
        control->CreatePath(str("/A/B/C").get());
        ASSERT_TRUE(w.volume->Build(0));
        writeSparse(w.volume.get(), std::string(out) + "/paths.iso");
    }
}

} // namespace
