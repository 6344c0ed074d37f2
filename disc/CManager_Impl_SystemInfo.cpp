// The manager's system-information slots: the report, the processor description and the
// administrator test.
#include "core/CManager_Impl.h"

#include "core/ErrorBoundary.h"
#include "core/OsQueries.h"
#include "orbx/ProcessorInfoRecord.h"
#include "disc/ManagerDriveTables.h"
#include "disc/SystemInfoReport.h"

#include "tavu/ISystem.h"
#include "tavu/IProcessorInformation.h"
#include "tavu/stringConv.h"

#include <algorithm>
#include <cstring>

namespace orbx {

namespace {

// At most 254 bytes of the text's narrow form, the rest of the field staying zero.
void copyText(const tavu::String& text, char (&field)[kProcessorTextSize])
{
    const tavu::String narrow = tavu::toCodePage(text);
    const char* bytes = tavu::narrowText(narrow);
    std::memcpy(field, bytes, std::min(std::strlen(bytes), kProcessorTextSize - 1));
}

} // namespace

IString* CManager_Impl::CreateSystemInfoReport(std::uint32_t sections)
{
    return guarded<IString*>(nullptr, [&]() -> IString* {
        if (!enumerated_) {
            std::uint32_t elapsedMs = 0;
            static_cast<IManager*>(this)->EnumerateDevices(&elapsedMs, nullptr, nullptr);
        }
        const SystemInfoSources sources{static_cast<IManager*>(this), &drives_, &driveTables().records, report_.get()};
        return CreateStringUTF8(BuildSystemInfoReport(sources, sections).c_str(), -1);
    });
}

void CManager_Impl::GetProcessorInfo(ProcessorInfoRecord* info)
{
    if (!info)
        return;
    std::memset(info, 0, sizeof *info);
    guardedVoid([&] {
        tavu::P<tavu::IProcessorInformation> processor = tavu::getSystem()->getProcessorInformation();
        if (!processor)
            return;
        info->family = processor->getFamily();
        info->model = processor->getModel();
        info->stepping = processor->getStepping();
        copyText(processor->getBrandName(), info->brandName);
        copyText(processor->getVendor(), info->vendor);
    });
}

bool CManager_Impl::IsUserAdmin()
{
    std::int32_t member = 0;
    return ::IsUserAdmin(&member) && member != 0;
}

} // namespace orbx
