#pragma once
// The status device in front of a volume's own that a file's backup-on-error stream reports
// to. The stream knows nothing of where its source came from, so its -64 reaches the user
// without telling which file could not be read; this device adds the source's path
// (FILENAME) and the Windows error that stopped it (LASTERROR). Everything else passes on
// unchanged.
#include "core/CThreadSafeInterface_Impl.h"
#include "orbx/IStatusDevice.h"
#include "orbx/Ref.h"

#include <cstdint>

namespace orbx {

class IReadStream;
class IString;

class CSourceFileStatusDevice final : public CThreadSafeInterface_Impl<IStatusDevice, iid::StatusDevice> {
public:
    // inner: the device the volume reports to (the library's default one when null).
    CSourceFileStatusDevice(IStatusDevice* inner, IReadStream* source);

    void SetClassFilter(std::int32_t messageClass, std::uint8_t filtered) override;
    std::uint8_t GetClassFilter(std::int32_t messageClass) override;
    bool IsFiltered(std::int32_t messageId) override;
    void Message(std::int32_t context1, std::int32_t context2, std::int32_t messageId,
                 IProperties* parameters) override;
    void SetProgress(std::int32_t kind, std::int32_t percent) override;
    void SetProgress2(std::int32_t kind, std::int32_t percent) override;
    bool IsAborted(std::int32_t kind) override;
    IProperties* CreateProperties() override;
    void SetSpeed(std::int32_t kind, std::uint64_t value) override;

    // The local path of a stream's file, or null when it reads no file.
    static Ref<IString> PathOf(IReadStream* stream);
    // The Windows error of the calling thread's last reported error when that report named
    // path as its FILENAME; false when it did not.
    static bool LastWindowsErrorOf(IString* path, std::uint32_t* error);

private:
    ~CSourceFileStatusDevice() override = default;

    Ref<IStatusDevice> inner_;
    Ref<IReadStream> source_;
};

} // namespace orbx
