#include "driver/ScsiModePageOps.h"

#include <algorithm>
#include <cstring>

#include "device/CModePage_Impl.h"
#include "device/DriverCommand.h"
#include "orbx/IModePage.h"
#include "device/MmcModePages.h"
#include "device/ScsiBaseDevice.h"

namespace {

constexpr std::int32_t kUnitAttention = 6;
constexpr std::uint32_t kMaxList = 255;

// MODE SENSE(6) into a copy; its length is byte 0 + 1, never past what was asked.
bool modeSense6(DriverContext* context, std::int32_t pageCode, std::int32_t maxLength, std::int32_t subpage,
                std::uint8_t (&data)[kMaxList], std::uint32_t* length)
{
    const std::uint32_t allocation =
        (maxLength == -1 || maxLength + 4 >= static_cast<std::int32_t>(kMaxList)) ? kMaxList
                                                                                   : static_cast<std::uint32_t>(maxLength + 4);
    const std::uint8_t cdb[6] = {0x1A, 0, static_cast<std::uint8_t>(pageCode),
                                 static_cast<std::uint8_t>(subpage == -1 ? 0 : subpage),
                                 static_cast<std::uint8_t>(allocation), 0};
    if (!ExecuteDriverCommand(context, 6, cdb, allocation, 0, 0, false)) {
        PostPlainMessage(context, FormatScsiError(context));
        return false;
    }
    std::memcpy(data, context->recorder->getTransferBuffer(), allocation);
    *length = std::min<std::uint32_t>(data[0] + 1u, allocation);
    return true;
}

// The page's offset and size in 6-byte mode data; false (and the dump posted) without it.
bool findPage6(DriverContext* context, const std::uint8_t* data, std::uint32_t length, std::int32_t pageCode,
               std::uint32_t* offset, std::uint32_t* size)
{
    if (length >= 4) {
        for (std::uint32_t at = 4u + data[3]; at + 2 <= length;) {
            std::uint32_t n = (data[at] & 0x40) ? (at + 4 <= length ? (data[at + 2] << 8 | data[at + 3]) + 4u : length - at)
                                                : data[at + 1] + 2u;
            n = std::min(n, length - at);
            if ((data[at] & 0x3F) == pageCode) {
                *offset = at;
                *size = n;
                return true;
            }
            at += n;
        }
    }
    PostPlainMessage(context, FormatHexDump(context, data, length, 8));
    return false;
}

} // namespace

orbx::IModePage* SCSI2DriverModeSense(DriverContext* context, std::int32_t pageCode, std::int32_t maxLength,
                                      std::int32_t subpage)
{
    std::uint8_t data[kMaxList];
    std::uint32_t length = 0, offset = 0, size = 0;
    orbx::IModePage* result = nullptr;
    const std::uint32_t sub = static_cast<std::uint32_t>(subpage == -1 ? 0 : subpage);
    if (context && context->recorder && modeSense6(context, pageCode, maxLength, subpage, data, &length) &&
        findPage6(context, data, length, pageCode, &offset, &size)) {
        if (orbx::CModePage_Impl* made = orbx::CModePage_Impl::create(size, static_cast<std::uint32_t>(pageCode), sub)) {
            std::memcpy(made->GetData(), data + offset, size);
            result = made;
        }
    }
    if (!result)
        PostDriverStatusMessage(context, 1, 2, mode_page::kModeSenseFailed);
    return result;
}

bool SCSI2DriverModeSelect(DriverContext* context, orbx::IModePage* page)
{
    bool selected = false;
    std::uint8_t data[kMaxList];
    std::uint32_t length = 0, offset = 0, size = 0;
    const auto pageCode = static_cast<std::int32_t>(page ? page->GetPageCode() : 0);
    ForgetDriveRefusal(context);
    if (page && context && context->recorder &&
        modeSense6(context, pageCode, -1, static_cast<std::int32_t>(page->GetSubpage()), data, &length) &&
        findPage6(context, data, length, pageCode, &offset, &size)) {
        std::memcpy(data + offset, page->GetData(), std::min(size, page->GetLength()));
        data[0] = 0;  // the mode data length, reserved in a parameter list
        data[1] = 0;  // medium type
        data[offset] &= 0x7F;
        const std::uint8_t cdb[6] = {0x15, 0x10, 0, 0, static_cast<std::uint8_t>(length), 0};
        std::memcpy(context->recorder->getTransferBuffer(), data, length);
        selected = ExecuteDriverCommand(context, 6, cdb, length, 1, 0, true);
        if (!selected) {
            PostPlainMessage(context, FormatScsiError(context));
            PostPlainMessage(context, FormatHexDump(context, data, length, 8));
            selected = GetSenseKey(context) == kUnitAttention;
        }
    }
    if (!selected) {
        // The refused command and its sense, which the step's own message does not name.
        PostDriveRefusal(context, context ? context->statusDevice : nullptr, 1, 1);
        PostDriverStatusMessage(context, 1, 1, mode_page::kModeSelectFailed);
    }
    return selected;
}
