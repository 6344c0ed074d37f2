#pragma once
// What the writer's tests put behind its interfaces: a disc whose copies share one log of
// what was planned on them, a drive that keeps the requests and erase modes it was given, a
// creator that accepts or refuses, and a URL serializer of the writer's own image format
// whose save and load do what the test says.
#include "tests/support/CDRStub.h"
#include "tests/support/CDWriterStub.h"
#include "tests/support/DiscFakes.h"
#include "tests/support/SessionStubs.h"

#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/WriteOptions.h"
#include "orbx/IURLSerializer.h"
#include "orbx/IDiscImage.h"
#include "orbx/IDiscImageCreator.h"
#include "options/COptionsFilterProvider_Impl.h"
#include "orbx/IBuildOptionsFilter.h"
#include "options/OptionsFactories.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace writertest {

// What a disc and all its copies answer.
struct DiscSetup {
    std::int32_t type = 1;  // CD-R
    bool blank = true;
    std::int32_t layers = 1;
    std::int32_t recordedSessions = 0;
    std::int64_t lastSessionEnd = 0;
    std::int64_t layer0 = 0;
    bool attached = true;
    // Free blocks after the plan, by the finalize flag; 1000 when not given.
    std::function<std::int64_t(bool finalized)> freeBlocks;
};

// What was done to a disc and its copies.
struct DiscLog {
    int clones = 0;
    int sessionsCreated = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> tracksCreated;
    std::vector<bool> finalizeCalls;
    std::vector<bool> multisessionCalls;
    int blockContents = 0;
};

class PlannedSession final : public orbxtest::SessionStub {
public:
    explicit PlannedSession(std::shared_ptr<DiscLog> log) : log_(std::move(log)) { count = 1; }
    std::int32_t Release() override
    {
        if (--count > 0)
            return count;
        delete this;
        return 0;
    }
    orbx::IInterface* CreateTrack(std::int32_t type, std::int32_t mode) override
    {
        log_->tracksCreated.emplace_back(type, mode);
        return orbx::CString_Impl::fromNarrow("track", 0, 0xFFFFFFFFu);
    }
    bool SetBlockContent(orbx::IBlockReadStream*, const orbx::SessionLayout*) override
    {
        ++log_->blockContents;
        return true;
    }

private:
    std::shared_ptr<DiscLog> log_;
};

class WriterDisc final : public orbxtest::CDRStub {
public:
    WriterDisc(const DiscSetup& setup, std::shared_ptr<DiscLog> log, orbxtest::CDWriterStub* drive)
        : setup_(setup), log_(std::move(log)), drive_(drive)
    {
    }
    orbx::ICDReader_Internal* GetDrive() override
    {
        if (!drive_)
            return nullptr;
        drive_->AddRef();
        return drive_->internalFace();
    }
    bool IsAttached() override { return setup_.attached; }
    bool IsPseudoAttached() override { return setup_.attached; }
    orbx::IInterface* GetDiscInfo(std::int32_t kind, std::int32_t n) override
    {
        if (kind != 2 || n != orbx::iid::DiscType)
            return nullptr;
        return new orbxtest::DiscTypeFake({setup_.type, setup_.blank, true});
    }
    std::int32_t GetDiscType() override { return setup_.type; }
    bool IsBlank() override { return setup_.blank; }
    std::int32_t GetLayerCount() override { return setup_.layers; }
    std::int64_t GetLayerSize(std::int32_t layer) override { return layer == 0 ? setup_.layer0 : 0; }
    std::int64_t GetLastSessionEnd() override { return setup_.lastSessionEnd; }
    std::int32_t GetSessionCount() override { return setup_.recordedSessions + planned_; }
    std::int32_t GetFirstWritableSession() override { return planned_ > 0 ? setup_.recordedSessions : -1; }
    orbx::ICDR* Clone() override
    {
        ++log_->clones;
        return new WriterDisc(setup_, log_, drive_.get());
    }
    orbx::ISession* CreateSession() override
    {
        ++planned_;
        ++log_->sessionsCreated;
        return new PlannedSession(log_);
    }
    bool SetFinalized(bool f) override
    {
        finalized_ = f;
        log_->finalizeCalls.push_back(f);
        return true;
    }
    bool SetMultisession(bool m) override
    {
        log_->multisessionCalls.push_back(m);
        return true;
    }
    bool CanBeWritten() override { return !finalized_; }
    std::int64_t GetFreeBlocks() override { return setup_.freeBlocks ? setup_.freeBlocks(finalized_) : 1000; }

    bool finalized() const { return finalized_; }

private:
    DiscSetup setup_;
    std::shared_ptr<DiscLog> log_;
    orbx::Ref<orbxtest::CDWriterStub> drive_;
    std::int32_t planned_ = 0;
    bool finalized_ = false;
};

// The capabilities of a drive that offers a test write and nothing else.
inline WriterCaps simulatingCaps()
{
    WriterCaps caps{};
    caps.simulate = caps.simulateDao = 1;
    return caps;
}

// A drive whose sequential write and erase keep what they were given; by default it can
// simulate.
class WriterDrive final : public orbxtest::CDWriterStub {
public:
    explicit WriterDrive(const WriterCaps& caps = simulatingCaps()) : CDWriterStub(caps) {}
    bool CanDiscBeWritten(orbx::ICDR*, const WriteOptions*, std::uint32_t) override { return canWrite; }
    bool WriteDisc(orbx::ICDR*, const WriteOptions* request) override
    {
        requests.push_back(*request);
        return true;
    }
    bool EraseDisc(orbx::ICDR*, std::uint8_t quick) override
    {
        eraseModes.push_back(quick);
        return true;
    }
    orbx::ICDR* CreateDisc(std::uint32_t, std::int32_t*) override
    {
        if (!discAfterErase)
            return nullptr;
        return new WriterDisc(*discAfterErase, std::make_shared<DiscLog>(), nullptr);
    }

    bool canWrite = true;
    std::vector<WriteOptions> requests;
    std::vector<std::uint8_t> eraseModes;
    std::optional<DiscSetup> discAfterErase;
};

// A creator's provider whose filter allows everything, so that the writer's standard rules
// show alone.
class PermissiveProvider final : public orbx::COptionsFilterProvider_Impl {
public:
    orbx::IOptionsFilter* GetOptionsFilter() override
    {
        auto b = orbx::Ref<orbx::IBuildOptionsFilter>::adopt(orbx::CreateBuildOptionsFilter());
        b->Begin();
        b->Finish();
        return b->GetFilter();
    }
};

class WriterCreator final : public orbx::CInterface_Impl<orbx::IDiscImageCreator, orbx::iid::DiscImageCreator> {
public:
    orbx::IOptionsFilterProviderAndListener* GetOptionsFilterProvider(orbx::ICDWriter*, std::int32_t) override
    {
        return offersFilter ? new PermissiveProvider() : nullptr;
    }
    orbx::IDiscImage* CreateDiscImage() override { return orbx::Ref<orbx::IDiscImage>(image).detach(); }
    std::int64_t GetImageSizeInBlocks() override { return 0; }
    std::int64_t GetImageSizeInBytes() override { return 0; }
    std::int64_t BlocksToBytes(std::int64_t b) override { return b * 2048; }
    bool CheckTarget(orbx::ICDR*) override { return accepts; }
    orbx::IAcceptableDiscTypes* GetAcceptableDiscTypes() override { return nullptr; }
    bool NeedsImageFile(orbx::ICDR*) override { return needsImageFile; }
    bool NeedsErase(orbx::ICDR*) override { return needsErase; }
    bool SetProject(orbx::IProject*) override { return false; }
    bool AcceptsProject(orbx::IProject*) override { return false; }
    orbx::IProject* GetProject() override { return nullptr; }
    std::int32_t GetImageKind() override { return 0; }
    bool SetImageKind(std::int32_t) override { return false; }
    void SetStatusDevice(orbx::IStatusDevice*) override {}

    bool accepts = true;
    bool offersFilter = false;
    bool needsImageFile = false;
    bool needsErase = false;
    orbx::Ref<orbx::IDiscImage> image;
};

// The writer's own image format, ".vordisc": Save writes `saveBytes` to the URL's file (when
// not empty) and answers `saveResult`; Load answers `loaded`.
class ImageFileSerializer final : public orbx::CInterface_Impl<orbx::IURLSerializer, orbx::iid::URLSerializer> {
public:
    ImageFileSerializer();
    orbx::IEnum* GetSaveFormats(orbx::IInterface*) override { return nullptr; }
    orbx::IEnum* GetLoadFormats(std::int32_t) override { return nullptr; }
    orbx::IFileFormat* FindFormat(orbx::IString* id) override;
    // Above the 1.0 of the library's own members in the process-wide registry.
    double CanLoad(orbx::IString*, orbx::IString*) override { return 2.0; }
    double CanSave(orbx::IInterface*, orbx::IString*, orbx::IString*) override { return 2.0; }
    orbx::IInterface* Load(orbx::IString* url, std::int32_t n, orbx::IString* format, orbx::IStatusDevice*) override;
    bool Save(orbx::IInterface* object, orbx::IString* url, orbx::IString* format, orbx::IStatusDevice*) override;

    orbx::Ref<orbx::IFileFormat> format;
    std::string saveBytes = "image";
    bool saveResult = true;
    orbx::Ref<orbx::IDiscImage> loaded;
    std::vector<std::string> savedFormatIds;
    std::vector<orbx::IInterface*> savedObjects;
};

} // namespace writertest
