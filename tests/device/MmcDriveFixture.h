#pragma once
// A driver context over a virtual drive of vor_spti.dll with the library's manager as its
// status device: every message id the drive stack posts is collected, with the texts of the
// plain messages, and the module's command log is at hand. The drive's status thread and a
// write's block-write thread post beside the caller, so the collection is locked.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "orbx/IFeedback.h"
#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "driver/DriverContext.h"
#include "tests/device/VirtualBus.h"
#include "tests/support/DrivePair.h"

namespace devtest {

class CollectedMessages final : public orbx::IFeedback {
public:
    std::int32_t AddRef() override { return ++count; }
    std::int32_t Release() override { return --count; }
    bool QueryInterface(std::int32_t n, void** out) override
    {
        *out = (n == 0 || n == orbx::iid::Feedback) ? this : nullptr;
        if (*out)
            AddRef();
        return *out != nullptr;
    }
    bool OnMessage(orbx::IInterface*, std::int32_t c1, std::int32_t c2, std::int32_t id,
                   orbx::IProperties* parameters) override
    {
        std::string text;
        orbx::IInterface* value = nullptr;
        const bool plain = id == 59 && parameters && parameters->GetInterfaceA("MESSAGE", &value) && value;
        if (plain) {
            text = static_cast<orbx::IString*>(value)->GetA();
            value->Release();
        }
        const std::lock_guard<std::mutex> hold(lock_);
        ids.push_back(id);
        pairs.push_back({c1, c2});
        if (plain)
            texts.push_back(std::move(text));
        return true;
    }
    bool OnProgress(orbx::IInterface*, std::int32_t, std::int32_t) override { return true; }
    bool OnProgress2(orbx::IInterface*, std::int32_t, std::int32_t) override { return true; }
    bool IsAborted(orbx::IInterface*, std::int32_t) override { return false; }
    bool OnSpeed(orbx::IInterface*, std::int32_t, std::uint64_t) override { return true; }
    void DeletingDestructor(std::uint32_t) override {}

    int countOf(std::int32_t id) const
    {
        int n = 0;
        for (std::int32_t i : ids)
            n += i == id;
        return n;
    }
    void clear()
    {
        const std::lock_guard<std::mutex> hold(lock_);
        ids.clear();
        pairs.clear();
        texts.clear();
    }

    std::int32_t count = 1;
    std::vector<std::int32_t> ids;
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    std::vector<std::string> texts;

private:
    std::mutex lock_;
};

// One virtual drive at a target, bound to the MMC writer record.
struct BoundDrive {
    explicit BoundDrive(int target, orbx::IManager* manager, orbx::IStatusDevice* status)
    {
        ok = drive.attach(0, 0, target);
        drive.bind(context);
        context.owner = manager;
        context.statusDevice = status;
        BindDriverContext(&context, &kMmcWriterDriver);
    }
    MediaObject* media(int discType) { return context.mediaObjects[discType]; }

    orbxtest::DrivePair drive;
    DriverContext context;
    bool ok = false;
};

using Bytes = std::vector<std::uint8_t>;

class MmcDriveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        void* out = nullptr;
        ASSERT_TRUE(ORBX_CreateManager(orbx::iid::Manager, &out));
        manager = static_cast<orbx::IManager*>(out);
        const std::uint8_t filters[5] = {};
        ASSERT_TRUE(manager->SetFeedback(&messages, filters));
        void* device = nullptr;
        ASSERT_TRUE(manager->QueryInterface(orbx::iid::StatusDevice, &device));
        status = static_cast<orbx::IStatusDevice*>(device);
    }
    void TearDown() override
    {
        for (int target = 0; target < targets; ++target) {
            for (int opcode : answered)
                bus.setReply(0, target, opcode, nullptr, -1);
            bus.clearFaults(0, target);
        }
        drives.clear();
        if (status)
            status->Release();
        if (manager) {
            manager->SetFeedback(nullptr, nullptr);
            manager->Release();
        }
        ORBX_Cleanup();
    }

    // One adapter with one target per drive section text ("Medium=DVD-R\n...").
    ::testing::AssertionResult load(const std::vector<std::string>& targetSections)
    {
        targets = static_cast<int>(targetSections.size());
        std::string ini = "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=" + std::to_string(targets) + "\n";
        for (int t = 0; t < targets; ++t)
            ini += "[Adapter0.Target" + std::to_string(t) + "]\nVendor=EMUDRV\nProduct=VIRTUAL RW\nImage=t" +
                   std::to_string(t) + ".img\n" + targetSections[t];
        auto loaded = bus.load(ini);
        if (!loaded)
            return loaded;
        drives.clear();
        for (int t = 0; t < targets; ++t) {
            drives.push_back(std::make_unique<BoundDrive>(t, manager, status));
            if (!drives.back()->ok)
                return ::testing::AssertionFailure() << "target " << t << ": " << drives.back()->drive.getErrorText();
        }
        for (int t = 0; t < targets; ++t)
            bus.clearLog(0, t);
        messages.clear();
        return ::testing::AssertionSuccess();
    }
    DriverContext* context(int target = 0) { return &drives[target]->context; }
    MediaObject* media(int discType, int target = 0) { return drives[target]->media(discType); }

    bool answer(int opcode, const Bytes& reply, int target = 0)
    {
        answered.push_back(opcode);
        return bus.setReply(0, target, opcode, reply.data(), static_cast<int>(reply.size()));
    }
    void fail(int opcode, FaultKind kind, std::uint8_t key = 0, std::uint8_t asc = 0, std::uint8_t ascq = 0,
              std::uint32_t count = 1000, std::uint32_t skip = 0, int target = 0)
    {
        FaultSpec f;
        f.opcode = static_cast<std::uint32_t>(opcode);
        f.kind = kind;
        f.key = key;
        f.asc = asc;
        f.ascq = ascq;
        f.count = count;
        f.skip = skip;
        ASSERT_TRUE(bus.injectFault(0, target, f));
    }
    void refuse(int opcode, std::uint32_t count = 1000, int target = 0)
    {
        fail(opcode, FaultKind::Refuse, 0, 0, 0, count, 0, target);
    }
    std::vector<LogEntry> log(int target = 0)
    {
        std::vector<LogEntry> all;
        for (int i = 0; i < bus.logCount(0, target); ++i)
            all.push_back(bus.logEntry(i, 0, target));
        return all;
    }
    std::vector<Bytes> cdbs(int target = 0)
    {
        std::vector<Bytes> all;
        for (const LogEntry& e : log(target))
            all.push_back(e.cdbBytes());
        return all;
    }
    std::vector<Bytes> cdbsOf(int opcode, int target = 0)
    {
        std::vector<Bytes> all;
        for (const LogEntry& e : log(target))
            if (e.opcode == opcode)
                all.push_back(e.cdbBytes());
        return all;
    }

    orbx::IManager* manager = nullptr;
    orbx::IStatusDevice* status = nullptr;
    CollectedMessages messages;
    VirtualBus bus;
    std::vector<std::unique_ptr<BoundDrive>> drives;
    std::vector<int> answered;
    int targets = 0;
};

} // namespace devtest
