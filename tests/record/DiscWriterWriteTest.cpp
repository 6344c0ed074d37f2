// The disc write through the writer: a write-once disc goes to the drive's sequential write
// with the planned disc and the request the options give; nothing of the random-access road
// happens there.
#include "WriteTestSupport.h"
#include "WriterFakes.h"
#include "tests/support/LibraryEnvironment.h"

#include "orbx/IMultiURLSerializer.h"
#include "image/CSessionData_Impl.h"
#include "image/CSessionedDiscImage_Impl.h"
#include "image/SessionImages.h"
#include "driver/SessionLayout.h"
#include "options/OptionsFactories.h"
#include "orbx/ProjectExports.h"
#include "record/CDiscWriter_Impl.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace orbx;
using namespace writertest;

namespace {

constexpr std::int32_t kCdR = 1;

Ref<IDiscImage> sessionedImage()
{
    auto img = Ref<CSessionedDiscImage_Impl>::adopt(new CSessionedDiscImage_Impl());
    SessionLayoutPtr layout = MakeDefaultLayout(1);
    layout->readMode = 4;
    layout->blockSize = 2048;
    auto d = Ref<ISessionDescriptor>::adopt(CreateSessionDescriptor(*layout));
    auto stream = Ref<IBlockReadStream>::adopt(orbxtest::libraryManager()->CreateNullBlockStream(2048, 600, nullptr));
    img->AddSession(Ref<ISessionData>::adopt(new CSessionData_Impl(d.get(), stream.get())).get(), nullptr);
    return queryAs<IDiscImage>(img.get(), iid::DiscImage);
}

// A drive whose sequential write keeps the disc and the request it was handed.
class SequentialDrive final : public orbxtest::CDWriterStub {
public:
    SequentialDrive() : CDWriterStub(WriterCaps{}) {}
    bool CanDiscBeWritten(ICDR* disc, const WriteOptions*, std::uint32_t flags) override
    {
        checked.push_back(disc);
        checkFlags = flags;
        return canWrite;
    }
    bool WriteDisc(ICDR* disc, const WriteOptions* request) override
    {
        written.push_back(disc);
        requests.push_back(*request);
        return true;
    }
    bool canWrite = true;
    std::uint32_t checkFlags = 99;
    std::vector<ICDR*> checked, written;
    std::vector<WriteOptions> requests;
};

class WriterWrite : public ::testing::Test {
protected:
    void SetUp() override
    {
        writer = Ref<CDiscWriter_Impl>::adopt(new CDiscWriter_Impl());
        options = Ref<IOptions>::adopt(CreateOptions());
        options->SetValue(keyNumber(OptionKey::WriteMode), 0);
        options->SetValue(keyNumber(OptionKey::EjectAfterWrite), 0);
    }
    void target(Ref<IDiscImage> image)
    {
        creator->image = image;
        ASSERT_TRUE(writer->SetCreator(creator.get()));
        DiscSetup setup;
        setup.type = kCdR;
        ASSERT_TRUE(writer->SetTarget(Ref<ICDR>::adopt(new WriterDisc(setup, log, drive.get())).get(), 0));
        writer->SetOptions(options.get());
        ASSERT_TRUE(writer->CreateImage());
    }

    Ref<CDiscWriter_Impl> writer;
    Ref<IOptions> options;
    Ref<SequentialDrive> drive = Ref<SequentialDrive>::adopt(new SequentialDrive());
    Ref<WriterCreator> creator = Ref<WriterCreator>::adopt(new WriterCreator());
    std::shared_ptr<DiscLog> log = std::make_shared<DiscLog>();
};

TEST_F(WriterWrite, AWriteOnceDiscGoesToTheDrivesSequentialWriteWithThePlan)
{
    target(sessionedImage());
    ASSERT_TRUE(writer->WriteDisc());
    ASSERT_EQ(drive->requests.size(), 1u);
    Ref<ICDR> planned = Ref<ICDR>::adopt(writer->GetTarget());
    EXPECT_EQ(drive->written[0], planned.get()) << "the planned working disc";
    EXPECT_EQ(drive->checked[0], planned.get());
    EXPECT_EQ(drive->checkFlags, 0u);
    EXPECT_EQ(log->sessionsCreated, 1) << "the image's session planned on it";
    WriteOptions expected;
    writer->BuildWriteRequest(expected);
    EXPECT_EQ(std::memcmp(&drive->requests[0], &expected, sizeof expected), 0) << "the request of the options";
    EXPECT_EQ(drive->requests[0].simulate, 0);
    EXPECT_EQ(drive->requests[0].discAtOnce, 1);
}

TEST_F(WriterWrite, AWriteOnceDiscThatTheDriveRefusesIsNotWritten)
{
    target(sessionedImage());
    drive->canWrite = false;
    EXPECT_FALSE(writer->WriteDisc());
    EXPECT_EQ(drive->checked.size(), 1u);
    EXPECT_TRUE(drive->requests.empty());
}

TEST_F(WriterWrite, AWriteOnceDiscNeedsASessionedImage)
{
    auto image = Ref<writetest::FragmentImage>::adopt(new writetest::FragmentImage);
    image->EndFragments();
    image->EndVerifiers();
    target(queryAs<IDiscImage>(image.get(), iid::DiscImage));
    EXPECT_FALSE(writer->WriteDisc());
    EXPECT_TRUE(drive->checked.empty());
    EXPECT_TRUE(drive->requests.empty());
}

} // namespace
