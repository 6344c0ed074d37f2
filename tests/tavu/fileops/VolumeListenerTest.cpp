#include "FileOpsTestSupport.h"

#include "tavu/CFileSystemManager.h"
#include "tavu/IFileSystemVolumeListener.h"
#include "tavu/ISignal.h"
#include "tavu/ISignalFactory.h"
#include "tavu/IThread.h"
#include "tavu/IThreadManager.h"
#include "tavu/ThreadRoutine.h"
#include "tavu/win32/CFileSystem.h"

#include <gtest/gtest.h>

#include <dbt.h>

#include <atomic>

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

// A listener whose next reference, once armed, is taken only when the test lets it go: an add
// that owns it stays inside the file system's list meanwhile.
class HeldListener : public RecordingVolumeListener {
public:
    void addRef() override
    {
        if (armed.exchange(false)) {
            entered->set();
            letGo->wait(-1);
        }
        RecordingVolumeListener::addRef();
    }

    std::atomic<bool> armed{false};
    P<ISignal> entered = getSignalFactory()->createSignal();
    P<ISignal> letGo = getSignalFactory()->createSignal();
};

// The two sides of the race: a thread that adds a listener, and the window's thread telling
// the listeners of a volume.
class Sides : public CObject {
public:
    P<win32::CFileSystem> fileSystem;
    P<HeldListener> held;
    P<ISignal> told = getSignalFactory()->createSignal();

    void add() { fileSystem->addOwnedVolumeListener(held.get()); }
    void tell()
    {
        fileSystem->notifyVolumeListeners(String(L"E:\\"), true);
        told->set();
    }
};

// Listeners are added and removed on any thread, while the notification walks the list on the
// window's: it must not read the list while another thread changes it.
TEST(VolumeListenerTest, TheNotificationWaitsForAnAddUnderWay)
{
    P<Sides> sides = P<Sides>::adopt(new Sides);
    sides->fileSystem = P<win32::CFileSystem>::adopt(new win32::CFileSystem());
    sides->held = P<HeldListener>::adopt(new HeldListener());
    P<RecordingVolumeListener> first = P<RecordingVolumeListener>::adopt(new RecordingVolumeListener());
    sides->fileSystem->addVolumeListener(first.get());

    sides->held->armed = true;
    P<IThread> adder = getThreadManager()->createThread(ThreadRoutine::bind<&Sides::add>(sides.get()));
    ASSERT_TRUE(sides->held->entered->wait(10000));
    P<IThread> teller = getThreadManager()->createThread(ThreadRoutine::bind<&Sides::tell>(sides.get()));
    EXPECT_FALSE(sides->told->wait(300)) << "the list was read while another thread was adding to it";
    sides->held->letGo->set();
    adder->join(0);
    teller->join(0);
    EXPECT_EQ(first->events, std::vector<std::wstring>{L"arrived file:///E:/"});
    EXPECT_EQ(sides->held->events, std::vector<std::wstring>{L"arrived file:///E:/"});
    sides->fileSystem->removeVolumeListener(sides->held.get());
    sides->fileSystem->removeVolumeListener(first.get());
}

} // namespace
