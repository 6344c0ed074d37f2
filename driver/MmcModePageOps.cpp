#include "driver/MmcModePageOps.h"

#include <algorithm>
#include <cstring>

#include "device/CModePage_Impl.h"
#include "device/DriverCommand.h"
#include "device/MmcDiscInfo.h"
#include "device/MmcModePages.h"
#include "device/ScsiBaseDevice.h"

namespace {

constexpr std::int32_t kUnitAttention = 6;

using ModeSenseRead = bool (*)(DriverContext*, int, int, int, std::uint8_t**, std::uint32_t*);

orbx::IModePage* senseWith(ModeSenseRead read, DriverContext* context, std::int32_t pageCode, std::int32_t maxLength,
                           std::int32_t subpage)
{
    const std::int32_t sub = subpage == -1 ? 0 : subpage;
    std::uint8_t* modeData = nullptr;
    std::uint32_t length = 0;
    orbx::IModePage* result = nullptr;
    if (read(context, pageCode, maxLength, sub, &modeData, &length)) {
        const std::uint8_t* page = nullptr;
        std::uint32_t size = 0;
        if (FindModePage(context, modeData, length, pageCode, sub, &page, &size)) {
            if (orbx::CModePage_Impl* made = orbx::CModePage_Impl::create(size, static_cast<std::uint32_t>(pageCode),
                                                                           static_cast<std::uint32_t>(sub))) {
                std::memcpy(made->GetData(), page, size);
                result = made;
            }
        }
        FreeReply(modeData);
    }
    if (!result)
        PostDriverStatusMessage(context, 1, 2, mode_page::kModeSenseFailed);
    return result;
}

// Bit 1 of the variant: the current page read in one read; bit 0: the medium type kept.
bool selectVariant(DriverContext* context, orbx::IModePage* page, int variant)
{
    const auto pageCode = static_cast<int>(page->GetPageCode());
    const auto subpage = static_cast<int>(page->GetSubpage());
    std::uint8_t* modeData = nullptr;
    std::uint32_t length = 0;
    const ModeSenseRead read = (variant & 2) ? MMCModeSense10Once : MMCModeSense10;
    bool selected = false;
    ForgetDriveRefusal(context);
    if (read(context, pageCode, -1, subpage, &modeData, &length)) {
        const std::uint8_t* found = nullptr;
        std::uint32_t size = 0;
        if (FindModePage(context, modeData, length, pageCode, subpage, &found, &size) &&
            length <= ScsiBaseDevice::kTransferBufferBytes) {
            // Never more than the drive's page holds, whatever the caller's page says.
            std::memcpy(modeData + (found - modeData), page->GetData(), std::min(size, page->GetLength()));
            FindModePageNoPS(context, pageCode, subpage, modeData, length, static_cast<std::uint32_t>(variant & 1));
            // The mode data length is reserved in a parameter list: a strict drive refuses the
            // whole list when it still carries the length the drive reported.
            modeData[0] = 0;
            modeData[1] = 0;
            std::uint8_t cdb[10] = {0x55, 0x10};
            cdb[7] = static_cast<std::uint8_t>(length >> 8);
            cdb[8] = static_cast<std::uint8_t>(length);
            std::memcpy(context->recorder->getTransferBuffer(), modeData, length);
            selected = ExecuteDriverCommand(context, 10, cdb, length, 1, 0, true);
            if (!selected) {
                PostPlainMessage(context, FormatScsiError(context));
                PostPlainMessage(context, FormatHexDump(context, modeData, length, 8));
                // The drive has taken the page and reports the change.
                selected = GetSenseKey(context) == kUnitAttention;
            }
        }
        FreeReply(modeData);
    }
    if (!selected) {
        // The refused command and its sense, which the step's own message does not name.
        PostDriveRefusal(context, context->statusDevice, 1, 1);
        PostDriverStatusMessage(context, 1, 1, mode_page::kModeSelectFailed);
    }
    return selected;
}

} // namespace

orbx::IModePage* MMCDriverModeSense(DriverContext* context, std::int32_t page, std::int32_t maxLength,
                                    std::int32_t subpage)
{
    return senseWith(MMCModeSense10, context, page, maxLength, subpage);
}

orbx::IModePage* MMCDriverModeSenseOnce(DriverContext* context, std::int32_t page, std::int32_t maxLength,
                                        std::int32_t subpage)
{
    return senseWith(MMCModeSense10Once, context, page, maxLength, subpage);
}

bool MMCDriverModeSelect(DriverContext* context, orbx::IModePage* page)
{
    return page && (selectVariant(context, page, 0) || selectVariant(context, page, 1));
}

bool MMCDriverModeSelectOnce(DriverContext* context, orbx::IModePage* page)
{
    return page && (selectVariant(context, page, 2) || selectVariant(context, page, 3));
}
