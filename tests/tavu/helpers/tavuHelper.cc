// The other process of the cross-process tests. Modes:
//   hold <mutex> <heldEvent> <releaseEvent>  lock the named mutex, set heldEvent, unlock
//                                            once releaseEvent is set
//   abandon <mutex> <heldEvent>              lock the named mutex, set heldEvent, end
//                                            without unlocking
//   after-teardown                           call an accessor after the registry's tear-down
//   thread-at-exit                           end the process while a thread still uses
//                                            singletons
//   text-at-exit                             the same with a thread that makes text
// The exit code tells the test what happened (see HelperExit).
#include "tavu/CError.h"
#include "tavu/IMutex.h"
#include "tavu/CObject.h"
#include "tavu/IThread.h"
#include "tavu/IThreadManager.h"
#include "tavu/String.h"
#include "tavu/ThreadRoutine.h"
#include "tavu/mutex.h"
#include "tavu/stringConv.h"
#include "tavu/win32/windowsApi.h"

#include <cstdlib>
#include <cstring>

#include "HelperExit.h"

namespace {

using tavu::P;

constexpr DWORD EventWaitMs = 30000;

HANDLE openEvent(const char* name)
{
    return OpenEventA(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, name);
}

int holdMutex(const char* mutexName, const char* heldName, const char* releaseName)
{
    HANDLE held = openEvent(heldName);
    HANDLE release = releaseName ? openEvent(releaseName) : nullptr;
    if (!held || (releaseName && !release)) return static_cast<int>(HelperExit::badArguments);
    P<tavu::IMutex> mutex = tavu::getMutexFactory()->createGlobalMutex(tavu::String(mutexName));
    mutex->lock();
    SetEvent(held);
    if (!release) return static_cast<int>(HelperExit::ok);  // ends holding it
    if (WaitForSingleObject(release, EventWaitMs) != WAIT_OBJECT_0) return static_cast<int>(HelperExit::timedOut);
    mutex->unlock();
    return static_cast<int>(HelperExit::ok);
}

void callAccessorAfterTearDown()
{
    try {
        tavu::getThreadManager();
    } catch (const tavu::CError&) {
        std::_Exit(static_cast<int>(HelperExit::threw));
    }
    std::_Exit(static_cast<int>(HelperExit::returned));
}

// A thread that goes on asking for singletons once the process has begun to end. The
// registry's tear-down must wait for it: the check that runs after the tear-down finds it
// finished, and no singleton was asked for after the tear-down (which would throw and end
// the process with the runtime's abort code).
class Lingerer : public tavu::CObject {
public:
    enum class Work { singletons, text };

    explicit Lingerer(Work work) : work_(work) {}

    HANDLE started = CreateEventA(nullptr, TRUE, FALSE, nullptr);

    void run()
    {
        SetEvent(started);
        WaitForSingleObject(exiting(), EventWaitMs);
        // Work without waits, so that the machine's load cannot stretch it past the bound.
        if (work_ == Work::text) {
            for (int i = 0; i < 20000; ++i) makeText();
        } else {
            for (int i = 0; i < 300000; ++i) tavu::getThreadManager()->getCurrentThreadId();
        }
        __atomic_store_n(&finished, true, __ATOMIC_SEQ_CST);
    }

    // Any text uses the encodings, the shared empty strings and the Unicode tables, which no
    // accessor of the registry hands out.
    static void makeText()
    {
        tavu::String empty;
        tavu::String moved = std::move(empty);
        tavu::toUTF8(tavu::String(L"Text").mapCase());
    }

    static HANDLE exiting()
    {
        static HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        return event;
    }

    static inline bool finished = false;

private:
    Work work_;
};

void checkTheThreadFinished()
{
    if (!__atomic_load_n(&Lingerer::finished, __ATOMIC_SEQ_CST)) std::_Exit(static_cast<int>(HelperExit::returned));
}

int endWhileAThreadRuns(Lingerer::Work work)
{
    // Registered before the registry exists, so it runs after the registry's tear-down.
    std::atexit(checkTheThreadFinished);
    tavu::P<Lingerer> lingerer = tavu::P<Lingerer>::adopt(new Lingerer(work));
    tavu::P<tavu::IThread> thread =
        tavu::getThreadManager()->createThread(tavu::ThreadRoutine::bind<&Lingerer::run>(lingerer.get()));
    if (WaitForSingleObject(lingerer->started, EventWaitMs) != WAIT_OBJECT_0)
        return static_cast<int>(HelperExit::timedOut);
    // The first text of the process comes after the registry, as in a host whose first call
    // builds the library's manager.
    if (work == Lingerer::Work::text) Lingerer::makeText();
    // Registered after the registry, so it runs before the registry's tear-down: the thread
    // is let go just as the process ends.
    std::atexit([] { SetEvent(Lingerer::exiting()); });
    return static_cast<int>(HelperExit::ok);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "after-teardown") == 0) {
        // Registered before the registry exists, so it runs after the registry's tear-down.
        std::atexit(callAccessorAfterTearDown);
        tavu::getThreadManager();
        return static_cast<int>(HelperExit::ok);
    }
    if (argc >= 2 && std::strcmp(argv[1], "thread-at-exit") == 0) return endWhileAThreadRuns(Lingerer::Work::singletons);
    if (argc >= 2 && std::strcmp(argv[1], "text-at-exit") == 0) return endWhileAThreadRuns(Lingerer::Work::text);
    if (argc == 5 && std::strcmp(argv[1], "hold") == 0) return holdMutex(argv[2], argv[3], argv[4]);
    if (argc == 4 && std::strcmp(argv[1], "abandon") == 0) return holdMutex(argv[2], argv[3], nullptr);
    return static_cast<int>(HelperExit::badArguments);
}
