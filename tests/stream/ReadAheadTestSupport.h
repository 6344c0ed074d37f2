#pragma once
// What the read-ahead and weak-stream tests share: a status device that keeps what it is
// sent with its parameters (from any thread), memory byte streams, and paths that Linux
// tools judge beside the Wine run.
#include "core/CInterface_Impl.h"
#include "orbx/IProperties.h"
#include "orbx/IStatusDevice.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "stream/CBufferReadStream.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace streamtest {

class KeepingStatusDevice final : public orbx::CInterface_Impl<orbx::IStatusDevice, 19> {
public:
    struct Sent {
        std::int32_t id;
        orbx::Ref<orbx::IProperties> properties;
    };

    std::vector<Sent> sent()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return sent_;
    }
    // The values of one parameter over the messages of one id, in the order sent.
    std::vector<std::int32_t> values(std::int32_t id, const char* name)
    {
        std::vector<std::int32_t> out;
        for (const Sent& s : sent()) {
            std::int32_t v = 0;
            if (s.id == id && s.properties && s.properties->GetIntA(name, &v))
                out.push_back(v);
        }
        return out;
    }

    void SetClassFilter(std::int32_t, std::uint8_t) override {}
    std::uint8_t GetClassFilter(std::int32_t) override { return 0; }
    bool IsFiltered(std::int32_t) override { return false; }
    void Message(std::int32_t, std::int32_t, std::int32_t id, orbx::IProperties* p) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sent_.push_back({id, orbx::Ref<orbx::IProperties>(p)});
    }
    void SetProgress(std::int32_t, std::int32_t) override {}
    void SetProgress2(std::int32_t, std::int32_t) override {}
    bool IsAborted(std::int32_t) override { return false; }
    orbx::IProperties* CreateProperties() override { return ORBX_CreateProperties(); }
    void SetSpeed(std::int32_t, std::uint64_t) override {}

private:
    std::mutex mutex_;
    std::vector<Sent> sent_;
};

// A byte stream over bytes that the caller keeps alive.
inline orbx::Ref<orbx::IReadStream> memoryStream(const std::vector<unsigned char>& bytes)
{
    return orbx::Ref<orbx::IReadStream>::adopt(new orbx::CBufferReadStream(
        nullptr, bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr));
}

// The Windows form (drive Z:) of a Linux path named by an environment variable, or empty.
inline std::wstring linuxPathFromEnv(const char* variable)
{
    const char* value = std::getenv(variable);
    if (!value || !*value)
        return {};
    std::wstring path = L"Z:";
    for (const char* p = value; *p; ++p)
        path += *p == '/' ? L'\\' : static_cast<wchar_t>(*p);
    return path;
}

} // namespace streamtest
