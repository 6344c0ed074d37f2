/*
 * Describes one adapter by an inquiry sent from the constructor, and opens channels to its
 * targets. When the reply holds no target count, the count comes from the identifier or from
 * probing through createChannel, so the adapter number must be set before inquire runs. A failed
 * inquiry leaves the identifier empty and both numbers at zero.
 */
#include "device/CAspiHostAdapter.h"

#include <cstring>
#include <strings.h>

#include "device/AspiModule.h"
#include "device/AspiRequestBlocks.h"
#include "device/CAspiChannel.h"
#include "drives/EpstAdapterQuirk.h"

CAspiHostAdapter::CAspiHostAdapter(int n) : index_(n), hostAdapter_(n) { inquire(); }

void CAspiHostAdapter::release() { delete this; }

ISCSIDeviceChannel* CAspiHostAdapter::createChannel(int target)
{
    return CAspiChannel::create(hostAdapter_, target, 0);
}

void CAspiHostAdapter::inquire()
{
    identifier_[0] = 0;
    maxTransferLength_ = 0;
    targetCount_ = 0;
    alignas(4) std::uint8_t block[aspi::kInquiryBlockBytes] = {};
    auto* srb = reinterpret_cast<aspi::SrbHaInquiry*>(block);
    srb->header.SRB_Cmd = aspi::kHostAdapterInquiry;
    srb->header.SRB_HaId = std::uint8_t(hostAdapter_);
    const auto sendCommand = AspiModule::instance().sendCommand;
    if (!sendCommand) {
        failed_ = 1;
        return;
    }
    std::uint32_t result;
    do {
        result = sendCommand(srb);
    } while (result == aspi::kBusy);
    if (result != aspi::kComplete) {
        failed_ = 1;
        return;
    }
    std::memcpy(identifier_, srb->HA_Identifier, 16);
    identifier_[16] = 0;
    std::uint32_t maxTransfer;
    // The length starts at byte 46 of the packed block, off a 4-byte boundary, hence the copy. A
    // reported 0 becomes 32000, while 65536 stays as it is.
    std::memcpy(&maxTransfer, srb->HA_Unique + 4, 4);
    maxTransferLength_ = maxTransfer < kMinTransferLength ? kMinTransferLength : maxTransfer;
    targetCount_ = srb->HA_Unique[3];
    if (targetCount_ == 0) {
        // The field is fixed-width: a module may pad "ATAPI" with blanks as well as NULs.
        size_t n = std::strlen(identifier_);
        while (n > 0 && identifier_[n - 1] == ' ')
            --n;
        // Trimming changes only n, so getIdentifier still returns the blanks. ATAPI must match
        // whole, in either case; ESDI is a case-sensitive prefix.
        if ((n == 5 && !strncasecmp(identifier_, "atapi", 5)) || !std::strncmp(identifier_, "ESDI", 4))
            targetCount_ = 2;
        else
            targetCount_ = probeTargetCount();
    }
    if (!std::strncmp(identifier_, "epst", 4))
        SetEpstAdapterQuirk(1);
    failed_ = 0;
}

std::uint32_t CAspiHostAdapter::probeTargetCount()
{
    std::uint32_t count = 2;
    for (int target = 2; target <= 7; ++target) {
        ISCSIDeviceChannel* probe = createChannel(target);
        if (!probe)
            continue;
        // A negative value means no answer, and type 0 does not raise the count either.
        if (probe->getDeviceType() > 0)
            count = 8;
        probe->release();
    }
    return count;
}
