#include "FileOpsTestSupport.h"

#include "tavu/CFileSystemManager.h"
#include "tavu/IFileSystemVolumeListener.h"
#include "tavu/win32/CFileSystem.h"

#include <gtest/gtest.h>

#include <dbt.h>

using namespace tavu;
using namespace fileops;

namespace {

class RecordingVolumeListener : public CObject, public virtual IFileSystemVolumeListener {
public:
    void volumeArrived(IFileSystem* source, IURI* volume) override { record(L"arrived ", source, volume); }
    void volumeRemoved(IFileSystem* source, IURI* volume) override { record(L"removed ", source, volume); }

    std::vector<std::wstring> events;
    std::vector<IFileSystem*> sources;

private:
    void record(const wchar_t* what, IFileSystem* source, IURI* volume)
    {
        events.push_back(what + wide(volume->toString()));
        sources.push_back(source);
    }
};

void deliver(HWND window, WPARAM event, DWORD deviceType, DWORD units)
{
    DEV_BROADCAST_VOLUME broadcast{};
    broadcast.dbcv_size = sizeof broadcast;
    broadcast.dbcv_devicetype = deviceType;
    broadcast.dbcv_unitmask = units;
    // Posted like the system's broadcast; the pointer stays good until the queue is drained here.
    if (PostMessageW(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&broadcast))) {
        MSG message;
        while (PeekMessageW(&message, window, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    } else {
        SendMessageW(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&broadcast));
    }
}

constexpr DWORD DriveE = 1u << 4;

TEST(VolumeListenerTest, DeviceChangesReachTheListenersThroughTheManager)
{
    P<win32::CFileSystem> fileSystem = P<win32::CFileSystem>::adopt(new win32::CFileSystem());
    P<CFileSystemManager> manager = P<CFileSystemManager>::adopt(new CFileSystemManager());
    manager->registerFileSystem(fileSystem.get());
    EXPECT_EQ(fileSystem->getNotificationWindow(), nullptr);

    P<RecordingVolumeListener> listener = P<RecordingVolumeListener>::adopt(new RecordingVolumeListener());
    manager->addVolumeListener(listener.get());
    HWND window = fileSystem->getNotificationWindow();
    ASSERT_NE(window, nullptr);

    deliver(window, DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, DriveE);
    ASSERT_EQ(listener->events, std::vector<std::wstring>{L"arrived file:///E:/"});
    EXPECT_EQ(listener->sources[0], static_cast<IFileSystem*>(manager.get()));

    deliver(window, DBT_DEVICEQUERYREMOVE, DBT_DEVTYP_VOLUME, DriveE);
    deliver(window, DBT_DEVICEARRIVAL, DBT_DEVTYP_PORT, DriveE);
    EXPECT_EQ(listener->events.size(), 1u);

    deliver(window, DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_VOLUME, (1u << 3) | DriveE);
    EXPECT_EQ(listener->events, (std::vector<std::wstring>{L"arrived file:///E:/", L"removed file:///D:/",
                                                            L"removed file:///E:/"}));

    manager->removeVolumeListener(listener.get());
    deliver(window, DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, DriveE);
    EXPECT_EQ(listener->events.size(), 3u);
    EXPECT_EQ(fileSystem->getNotificationWindow(), window);
    manager->unregisterFileSystem(fileSystem.get());
}

} // namespace
