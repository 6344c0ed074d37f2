/*
 * Collects the posted messages in a list that a test can compare. PostedMessages creates a
 * manager, registers its Feedback there and obtains the status device, and bind lends both
 * pointers to a context. What is posted through the device then arrives in OnMessage and is
 * appended to feedback.posted. Call open first, then bind, and close once no bound context needs
 * the pointers any more. The list is not emptied by any of these calls.
 */
#pragma once
// The messages that the media-driver operations post to a context's status device, as a
// manager's feedback receives them, in order: the leading arguments, the id, the text under
// "MESSAGE" and the integer "%_SECONDS%". The drive layer's traces (67) are left out.
#include <gtest/gtest.h>

#include <cstdint>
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

namespace drivertest {

struct Posted {
    std::int32_t c1, c2, id;
    std::string text;     // "MESSAGE" of 59
    // Stays at -1 when the message brings no such value, which keeps that case apart from 0
    // seconds.
    std::int32_t seconds;  // "%_SECONDS%" of 45
};

class Feedback final : public orbx::IFeedback {
public:
    // The counts are constants because the object is a member of PostedMessages and is not to be
    // deleted by a release. It must outlive its registration with the manager.
    std::int32_t AddRef() override { return 2; }
    std::int32_t Release() override { return 1; }
    bool QueryInterface(std::int32_t n, void** out) override
    {
        *out = (n == 0 || n == orbx::iid::Feedback) ? this : nullptr;
        return *out != nullptr;
    }
    bool OnMessage(orbx::IInterface*, std::int32_t c1, std::int32_t c2, std::int32_t id,
                   orbx::IProperties* parameters) override
    {
        if (id == 67)  // traces
            return true;
        Posted p{c1, c2, id, "", -1};
        orbx::IInterface* value = nullptr;
        if (parameters && parameters->GetInterfaceA("MESSAGE", &value) && value) {
            // The text is copied into the std::string before the release, since the string object
            // may go with its last reference.
            p.text = static_cast<orbx::IString*>(value)->GetA();
            value->Release();
        }
        if (parameters)
            parameters->GetIntA("%_SECONDS%", &p.seconds);
        posted.push_back(p);
        return true;
    }
    bool OnProgress(orbx::IInterface*, std::int32_t, std::int32_t) override { return true; }
    bool OnProgress2(orbx::IInterface*, std::int32_t, std::int32_t) override { return true; }
    bool IsAborted(orbx::IInterface*, std::int32_t) override { return false; }
    bool OnSpeed(orbx::IInterface*, std::int32_t, std::uint64_t) override { return true; }
    // Empty, because the memory belongs to the enclosing PostedMessages.
    void DeletingDestructor(std::uint32_t) override {}

    std::vector<Posted> posted;
};

// A manager whose status device reaches the feedback; bind gives a context both.
struct PostedMessages {
    ::testing::AssertionResult open()
    {
        void* out = nullptr;
        if (!ORBX_CreateManager(orbx::iid::Manager, &out))
            return ::testing::AssertionFailure() << "no manager";
        manager = static_cast<orbx::IManager*>(out);
        const std::uint8_t filters[5] = {};
        void* device = nullptr;
        // The device is asked for only after the feedback is registered. On a failure here the
        // manager stays set, so close can still release it.
        if (!manager->SetFeedback(&feedback, filters) || !manager->QueryInterface(orbx::iid::StatusDevice, &device))
            return ::testing::AssertionFailure() << "no status device";
        status = static_cast<orbx::IStatusDevice*>(device);
        return ::testing::AssertionSuccess();
    }
    void bind(DriverContext& context)
    {
        // No reference is added for the context, so it must not use these pointers after close.
        context.owner = manager;
        context.statusDevice = status;
    }
    void close()
    {
        // The order matters: the device goes first, then the manager drops its pointer to the
        // feedback and is released, and the library is cleaned up last. The null checks let close
        // follow an open that failed halfway.
        if (status)
            status->Release();
        if (manager) {
            manager->SetFeedback(nullptr, nullptr);
            manager->Release();
        }
        status = nullptr;
        manager = nullptr;
        ORBX_Cleanup();
    }

    orbx::IManager* manager = nullptr;
    orbx::IStatusDevice* status = nullptr;
    Feedback feedback;
};

} // namespace drivertest
