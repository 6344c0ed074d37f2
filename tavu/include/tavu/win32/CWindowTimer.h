#pragma once
#include "tavu/IBase.h"
#include "tavu/P.h"
#include "tavu/TFrailArray.h"
#include "tavu/win32/CMessageWindow.h"
#include "tavu/win32/windowsApi.h"

#include <cstdint>

namespace tavu::win32 {

// A periodic timer that tells its listeners on the thread that made it, through timer
// messages to a hidden window of its own. Timer messages that piled up while the thread was
// busy are merged into one call.
class CWindowTimer : public CMessageWindow {
public:
    class ITimerListener : public virtual IBase {
    public:
        virtual void onTimer() = 0;  // slot 0
    };

    // The Windows timer id the timer always asks for.
    static constexpr UINT_PTR TimerId = 17;

    // Stopped; an interval of 0 leaves it unset, a negative one throws CInvalidArgError.
    CWindowTimer(HWND owner, std::int32_t intervalMs);
    ~CWindowTimer() override;

    // Only intervals above 0 are taken, else CInvalidArgError; a running timer restarts at
    // once with the new interval.
    void setInterval(std::int32_t intervalMs);
    std::int32_t getInterval() const { return interval_; }
    // Restarts with the stored interval. When Windows refuses the timer stays stopped.
    void start();
    // Also removes the timer messages waiting for the window, running or not.
    void stop();
    bool isRunning() const { return timerId_ != 0; }

    // Takes no reference.
    void addTimerListener(ITimerListener* listener);
    bool removeTimerListener(ITimerListener* listener);

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static void checkInterval(std::int32_t intervalMs);
    void removeWaitingTimerMessages();

    std::int32_t interval_ = 0;
    UINT_PTR timerId_ = 0;
    TFrailArray<ITimerListener> listeners_;
};

} // namespace tavu::win32

namespace tavu {

// A timer whose window is owned by `owner`, interval unset.
P<win32::CWindowTimer> makeWindowTimer(HWND owner);

} // namespace tavu
