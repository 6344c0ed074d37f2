#include "device/AspiCmd.h"

#include "device/AspiManager.h"
#include "device/IHostAdapter.h"
#include "device/ISCSIDeviceChannel.h"
#include "tavu/win32/sleep.h"

AspiCmd::AspiCmd(std::int16_t hostAdapter, std::int16_t target, std::int16_t lun)
    : hostAdapter_(hostAdapter), target_(target), lun_(lun)
{
    AspiManager& manager = AspiManager::instance();
    if (hostAdapter >= 0 && hostAdapter < manager.adapterCount()) {
        if (IHostAdapter* adapter = manager.adapter(hostAdapter))
            channel_ = adapter->createChannel(target);
    } else {
        manager.setErrorText("Host not found.");
    }
}

AspiCmd::~AspiCmd()
{
    if (channel_)
        channel_->release();
}

bool AspiCmd::execute(int group, std::uint8_t flags, std::uint32_t length, std::uint8_t* buffer,
                      const std::uint8_t* cdb, std::uint32_t timeoutSeconds)
{
    return channel_ && channel_->execute(group, flags, length, buffer, cdb, timeoutSeconds);
}

bool AspiCmd::executeAsync(int group, std::uint8_t flags, std::uint32_t length, std::uint8_t* buffer,
                           const std::uint8_t* cdb, std::uint32_t timeoutSeconds)
{
    return channel_ && channel_->executeAsync(group, flags, length, buffer, cdb, timeoutSeconds);
}

int AspiCmd::poll() { return channel_ ? channel_->poll() : -1; }

void AspiCmd::awaitPending(std::uint32_t milliseconds)
{
    if (channel_)
        channel_->awaitPending(milliseconds);
    else
        tavu::win32::sleep(milliseconds);
}

ISCSIDeviceChannel::Unanswered AspiCmd::unanswered()
{
    return channel_ ? channel_->unanswered() : ISCSIDeviceChannel::Unanswered::No;
}

void AspiCmd::abandon()
{
    if (channel_)
        channel_->abandon();
}

int AspiCmd::getDeviceType() { return channel_ ? channel_->getDeviceType() : -1; }

void AspiCmd::getSense(std::uint8_t* out)
{
    if (channel_)
        channel_->getSense(out);
}

void AspiCmd::getOsError(std::uint32_t* out)
{
    if (channel_)
        channel_->getOsError(out);
}

const char* AspiCmd::getErrorText() { return channel_ ? channel_->getErrorText() : "No device attached."; }
