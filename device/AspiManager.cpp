#include "device/AspiManager.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "device/AspiMessageBox.h"
#include "device/AspiModule.h"
#include "device/AspiRequestBlocks.h"
#include "device/CAspiHostAdapter.h"

AspiManager& AspiManager::instance()
{
    static AspiManager manager;
    return manager;
}

AspiManager::~AspiManager() { releaseAdapters(); }

void AspiManager::setErrorText(const char* text) { std::snprintf(errorText_, sizeof errorText_, "%s", text); }

void AspiManager::releaseAdapters()
{
    for (IHostAdapter* a : adapters_)
        if (a)
            a->release();
    adapters_.clear();
    adapterCount_ = 0;
}

void AspiManager::createAdapters(int count)
{
    for (int n = 0; n < count; ++n)
        adapters_.push_back(new (std::nothrow) CAspiHostAdapter(n));
    adapterCount_ = std::int16_t(count);
}

bool AspiManager::load(bool extendedDriveSearch)
{
    supportStatus_ = 0;
    releaseAdapters();
    AspiModule& module = AspiModule::instance();
    module.load();
    if (module.setExtendedDriveSearch)
        module.setExtendedDriveSearch(extendedDriveSearch ? 1 : 0);
    if (!module.getSupportInfo) {
        setErrorText("WNASPI32.DLL not found");
        supportStatus_ = aspi::kNoAspiManagers;
        return false;
    }
    supportStatus_ = module.getSupportInfo();
    const std::uint8_t status = std::uint8_t(supportStatus_ >> 8);
    const int count = int(supportStatus_ & 0xFF);
    switch (status) {
    case aspi::kComplete:
        errorText_[0] = 0;
        createAdapters(count);
        return true;
    case aspi::kOldManager:
        setErrorText("An ASPI manager whoich does not Support Windows is Installed\n");
        aspi::showMessageBox(errorText_, "Message", aspi::MessageIcon::Information);
        createAdapters(count);
        return true;
    case aspi::kIllegalMode:
        setErrorText("ASPI for Windows does not support this mode!\n");
        return false;
    case aspi::kNoAspiManagers:
        setErrorText("No ASPI managers were found!\n");
        return false;
    default:
        setErrorText("Aspi for Windows not Installed\n");
        return false;
    }
}

IHostAdapter* AspiManager::adapter(int n) const
{
    return n >= 0 && n < int(adapters_.size()) ? adapters_[n] : nullptr;
}

bool AspiManager::getAdapterInfo(int n, std::uint16_t* targetCount, std::uint32_t* maxTransfer,
                                 char* identifier) const
{
    if (n < 0 || n >= adapterCount_)
        return false;
    IHostAdapter* a = adapter(n);
    if (!a || a->isFailed())
        return false;
    *targetCount = std::uint16_t(a->getTargetCount());
    *maxTransfer = a->getMaxTransferLength();
    if (identifier) {
        std::memset(identifier, 0, 17);
        std::memcpy(identifier, a->getIdentifier(), 16);
    }
    return true;
}
