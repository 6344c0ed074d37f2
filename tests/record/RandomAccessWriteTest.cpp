// The random-access road of the disc write on a virtual DVD+RW: the checks before anything is
// written, the messages of the whole write as the drive's status device receives them, the
// tray, formatting and capacity, a refused WRITE, and the verification of what was written.
#include "record/RandomAccessWrite.h"

#include "VirtualAreaFixture.h"

#include "orbx/IBufferingFragmentedDiscImage.h"
#include "options/COptions_Impl.h"
#include "orbx/OptionKey.h"
#include "record/VerifyPass.h"
#include "tests/support/DiscFakes.h"
#include "tests/support/SessionStubs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using writetest::Bytes;
using writetest::WriteCall;
using namespace writetest::virtualarea;

// The one track of the working disc, whose random-access view is the spy over the area.
class AreaTrack final : public orbxtest::TrackStub {
public:
    explicit AreaTrack(orbx::IRADisc* view) : view_(view) {}
    bool QueryInterface(std::int32_t n, void** out) override
    {
        if (n == orbx::iid::Disc || n == orbx::iid::RADisc)
            return view_->QueryInterface(n, out);
        return TrackStub::QueryInterface(n, out);
    }

private:
    orbx::IRADisc* view_;
};

// The planned working disc: tracks of the given starts, its disc type, the medium read back
// through the area for the verification.
class WorkingDisc final : public orbxtest::CDRStub {
public:
    WorkingDisc(orbx::IRADisc* view, std::int32_t type, std::vector<std::int64_t> starts)
        : type_(type), view_(view)
    {
        for (std::int64_t s : starts) {
            tracks_.push_back(std::make_unique<AreaTrack>(view));
            tracks_.back()->start = s;
        }
    }
    std::int32_t GetTrackCount() override { return static_cast<std::int32_t>(tracks_.size()); }
    orbx::ITrack* GetTrack(std::int32_t i) override
    {
        if (i < 0 || i >= GetTrackCount())
            return nullptr;
        tracks_[i]->AddRef();
        return tracks_[i].get();
    }
    std::int32_t GetDiscType() override { return type_; }
    bool Detach() override { return reads += 'D', true; }
    bool Attach() override { return reads += 'A', true; }

    std::string reads;  // D for each Detach, A for each Attach, in order

private:
    std::int32_t type_;
    orbx::IRADisc* view_;
    std::vector<std::unique_ptr<AreaTrack>> tracks_;
};

class RandomAccessRoad : public VirtualAreaTest {
protected:
    // The job over the working disc and a fragmented image of the fragments.
    bool write(WorkingDisc& disc, orbx::IFragmentedDiscImage* image, orbx::IOptions* options = nullptr,
               std::int64_t bufferBytes = 1 << 20)
    {
        orbx::RandomAccessWrite job;
        job.disc = &disc;
        job.drive = drive;
        job.fragmented = image;
        job.options = options;
        job.bufferSize = bufferBytes;
        job.discType = disc.GetDiscType();
        return orbx::WriteRandomAccess(job, readAhead);
    }
    // The ids of the disc write's own messages (origin 1), in the order the drive's status
    // device got them.
    std::vector<std::int32_t> writeMessages()
    {
        static const std::set<std::int32_t> kWrite{77, 73, 74, -65, -34, -120, 75, 37, 40, 76, 36, -56, 72, 41, 60, 38,
                                                   0, -43};
        std::vector<std::int32_t> out;
        for (std::size_t i = 0; i < messages.ids.size(); ++i)
            if (kWrite.count(messages.ids[i]) && messages.pairs[i].first == 1)
                out.push_back(messages.ids[i]);
        return out;
    }
    orbx::Ref<orbx::IOptions> options(std::initializer_list<std::pair<orbx::OptionKey, std::int32_t>> values)
    {
        auto o = orbx::Ref<orbx::IOptions>::adopt(new orbx::COptions_Impl);
        for (const auto& [key, value] : values)
            o->SetValue(orbx::keyNumber(key), value);
        return o;
    }

    orbx::Ref<orbx::IBufferingFragmentedDiscImage> readAhead;
};

TEST_F(RandomAccessRoad, AFormattedDvdPlusRwIsWrittenInAlignedChunksWithTheMessagesInOrder)
{
    open("DVD+RW", kDvdPlusRw);
    WorkingDisc disc(spy.get(), kDvdPlusRw, {0});
    const Bytes data = writetest::patternBlocks(100, kBlock, 5);
    ImageOf image(data, {{0, 5, 0, 0.05}, {5, 100, 0, 0.95}});
    ASSERT_TRUE(write(disc, image.get()));

    EXPECT_EQ(spy->writes, (std::vector<WriteCall>{{0, 5}, {5, 11}, {16, 32}, {48, 32}, {80, 20}}));
    EXPECT_EQ(writeMessages(), (std::vector<std::int32_t>{77, 75, 37, 40, 76, 36, 76, 36, 36, 36, 36, 72, 41, 38, 0}))
        << "no formatting of a formatted medium";
    EXPECT_EQ(ORBX_GetLastError(), 0);
    EXPECT_EQ(mediumBlocks(0, 100), data);
    EXPECT_EQ(disc.reads, "DA") << "the disc is read again after a good write, and stays attached";
    EXPECT_TRUE(readAhead) << "the writer keeps the read-ahead image";
    EXPECT_TRUE(cdbsOf(0x1B).empty()) << "no eject without EjectAfterWrite";
}

TEST_F(RandomAccessRoad, OptionsFormatAgainEjectAndCapacity)
{
    struct Row {
        const char* what;
        std::vector<std::pair<orbx::OptionKey, std::int32_t>> values;
        std::int32_t length;
        bool result;
        std::size_t formats, ejects;
        std::vector<std::int32_t> head;  // the first messages
    } rows[] = {
        {"FormatMode 1", {{orbx::OptionKey::FormatMode, 1}}, 100, true, 1, 0, {77, 73, 74, 75}},
        {"nothing large enough", {}, static_cast<std::int32_t>(kCapacity) + 16, false, 0, 0, {77, -34}},
        {"EjectAfterWrite", {{orbx::OptionKey::EjectAfterWrite, 1}}, 100, true, 0, 1, {77, 75}},
    };
    // One drive for the rows: the eject comes last.
    open("DVD+RW", kDvdPlusRw);
    for (const Row& r : rows) {
        bus.clearLog();
        messages.clear();
        spy->writes.clear();
        WorkingDisc disc(spy.get(), kDvdPlusRw, {0});
        const Bytes data = writetest::patternBlocks(100, kBlock, 5);
        ImageOf image(data, {{0, 100, 0, 1.0}}, r.length);
        auto o = options({});
        for (const auto& [key, value] : r.values)
            o->SetValue(orbx::keyNumber(key), value);
        EXPECT_EQ(write(disc, image.get(), o.get()), r.result) << r.what;
        EXPECT_EQ(cdbsOf(0x04).size(), r.formats) << r.what;
        std::size_t ejects = 0;
        for (const Bytes& cdb : cdbsOf(0x1B))
            ejects += (cdb[4] & 3) == 2;
        EXPECT_EQ(ejects, r.ejects) << r.what;
        std::vector<std::int32_t> ids = writeMessages();
        ids.resize(std::min(ids.size(), r.head.size()));
        EXPECT_EQ(ids, r.head) << r.what;
        if (!r.result) {
            EXPECT_TRUE(spy->writes.empty()) << r.what;
        }
    }
}

TEST_F(RandomAccessRoad, ARefusedWriteFailsTheWriteAndKeepsTheBlocksBeforeIt)
{
    open("DVD+RW", kDvdPlusRw);
    WorkingDisc disc(spy.get(), kDvdPlusRw, {0});
    fail(0x2A, devtest::FaultKind::Sense, 3, 0x0C, 0, 1, 1);
    const Bytes data = writetest::patternBlocks(100, kBlock, 5);
    ImageOf image(data, {{0, 5, 0, 0.05}, {5, 100, 0, 0.95}});
    EXPECT_FALSE(write(disc, image.get()));
    EXPECT_EQ(ORBX_GetLastError(), -43);
    EXPECT_EQ(messages.countOf(-43), 1);
    EXPECT_EQ(disc.reads, "");
    bus.clearFaults();
    EXPECT_EQ(mediumBlocks(0, 5), Bytes(data.begin(), data.begin() + 5 * kBlock));
}

TEST_F(RandomAccessRoad, AnImageOrDiscOfAnotherShapeIsRefusedBeforeAnythingIsWritten)
{
    struct Row {
        const char* what;
        std::vector<std::int64_t> trackStarts;
        std::int32_t sessions, imageTracks, imageStart;
    } rows[] = {
        {"a disc with two tracks", {0, 2000}, 1, 1, 0},
        {"an image of two sessions", {0}, 2, 1, 0},
        {"a session of two tracks", {0}, 1, 2, 0},
        {"another start", {0}, 1, 1, 16},
    };
    open("DVD+RW", kDvdPlusRw);
    for (const Row& r : rows) {
        messages.clear();
        WorkingDisc disc(spy.get(), kDvdPlusRw, r.trackStarts);
        const Bytes data = writetest::patternBlocks(100, kBlock, 5);
        ImageOf image(data, {{r.imageStart, r.imageStart + 100, 0, 1.0}}, 100, r.sessions, r.imageTracks);
        EXPECT_FALSE(write(disc, image.get())) << r.what;
        EXPECT_TRUE(spy->writes.empty()) << r.what;
        EXPECT_TRUE(writeMessages().empty()) << r.what;
    }
}

TEST_F(RandomAccessRoad, AWriteThatEndsBeforeTheFillLoopStartsStillEndsIt)
{
    // The image is larger than the buffer, so the fill loop would wait for a reader for ever
    // once the write thread has gone.
    open("DVD+RW", kDvdPlusRw);
    spy->openResult = false;
    WorkingDisc disc(spy.get(), kDvdPlusRw, {0});
    const Bytes data = writetest::patternBlocks(400, kBlock, 5);
    ImageOf image(data, {{0, 400, 0, 1.0}});
    EXPECT_FALSE(write(disc, image.get(), nullptr, 32 * kBlock));
    EXPECT_TRUE(spy->writes.empty());
    EXPECT_EQ(ORBX_GetLastError(), -43);
}

// The disc as the verification reads it back: one session of one track over the medium,
// read through the area.
class AreaBlocks final : public orbx::CInterface_Impl<orbx::IBlockReadStream, orbx::iid::BlockReadStream> {
public:
    AreaBlocks(orbx::IRADisc* area, std::uint64_t blocks) : area_(area), blocks_(blocks) {}
    void* QuerySource(std::int32_t) override { return nullptr; }
    std::uint64_t GetBlockSize() override { return kBlock; }
    std::uint64_t GetBlockCount() override { return blocks_; }
    std::uint64_t GetSizeInBytes() override { return blocks_ * kBlock; }
    bool Rewind() override { return position_ = 0, true; }
    std::uint64_t Read(void* buffer, std::uint64_t blocks) override
    {
        const std::uint64_t n = std::min(blocks, blocks_ - position_);
        if (n && !area_->Read(position_, buffer, n))
            return failed_ = true, 0;
        position_ += n;
        return n * kBlock;
    }
    bool Skip(std::uint64_t blocks) override
    {
        if (blocks > blocks_ - position_)
            return false;
        position_ += blocks;
        return true;
    }
    bool IsEOF() override { return position_ == blocks_; }
    bool HasFailed() override { return failed_; }
    bool IsReadable() override { return true; }
    std::uint64_t GetPosition() override { return position_; }
    std::uint64_t GetPositionInBytes() override { return position_ * kBlock; }
    std::uint64_t GetReadGranularity() override { return orbx::kNoReadGranularity; }

private:
    orbx::IRADisc* area_;
    std::uint64_t blocks_;
    std::uint64_t position_ = 0;
    bool failed_ = false;
};

class ReadBackDisc final : public orbxtest::CDRStub {
public:
    ReadBackDisc(orbx::IRADisc* area, std::uint64_t blocks) : area_(area), blocks_(blocks) {}
    orbx::IBlockReadStream* CreateSessionsBlockStream(std::int32_t) override { return new AreaBlocks(area_, blocks_); }
    std::int32_t GetBlockingFactor() override { return 16; }

private:
    orbx::IRADisc* area_;
    std::uint64_t blocks_;
};

TEST_F(RandomAccessRoad, WhatWasWrittenVerifiesAndAChangedByteIsFound)
{
    open("DVD+RW", kDvdPlusRw);
    WorkingDisc disc(spy.get(), kDvdPlusRw, {0});
    const Bytes data = writetest::patternBlocks(1000, kBlock, 11);
    ImageOf image(data, {{0, 1000, 0, 1.0}});
    image.verify(0, data);
    image.endVerifiers();
    ASSERT_TRUE(write(disc, image.get()));

    ReadBackDisc readBack(area, kCapacity);
    writetest::StatusRecorder sd;
    EXPECT_TRUE(orbx::CompareVerificationEntries(image.get(), &readBack, &sd));
    EXPECT_TRUE(sd.errors().empty());

    Bytes changed = mediumBlocks(2 * 256 + 9, 1);
    changed[17] ^= 0x01;
    ASSERT_TRUE(area->Write(2 * 256 + 9, changed.data(), 1));
    writetest::StatusRecorder after;
    EXPECT_FALSE(orbx::CompareVerificationEntries(image.get(), &readBack, &after));
    ASSERT_EQ(after.errors(), (std::vector<std::int32_t>{-87}));
    EXPECT_EQ(after.firstError()->values.at("LBA"), 512);
}

} // namespace
