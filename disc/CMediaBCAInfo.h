#pragma once
// A copy of the medium's burst cutting area as the media driver read it, handed out read-only.
#include "core/CInterface_Impl.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/IMediaBCAInfo.h"
#include "driver/MediaBCARecord.h"

namespace orbx {

class CMediaBCAInfo final : public CInterface_Impl<IMediaBCAInfo, iid::MediaBCAInfo> {
public:
    explicit CMediaBCAInfo(const MediaBCARecord& record) : record_(record) {}

    std::int32_t GetDiscType() override { return record_.discType; }        // slot 3
    bool IsMarkedMedium() override;                                         // slot 4
    std::uint8_t GetBCAByte2Low() override;                                 // slot 5
    std::uint8_t GetBCAByte3() override;                                    // slot 6
    std::uint8_t GetBCAByte7() override;                                    // slot 7
    void DeletingDestructor(std::uint32_t flags) override;                  // slot 8

private:
    ~CMediaBCAInfo() override = default;
    // BCA byte n of a BD, traced to the debugger; 0 for other media.
    std::uint8_t bdByte(int n) const;

    const MediaBCARecord record_;
};

} // namespace orbx
