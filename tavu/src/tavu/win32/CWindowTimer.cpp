#include "tavu/win32/CWindowTimer.h"

#include "tavu/CInvalidArgError.h"

namespace tavu {

P<win32::CWindowTimer> makeWindowTimer(HWND owner)
{
    return P<win32::CWindowTimer>::adopt(new win32::CWindowTimer(owner, 0));
}

} // namespace tavu

namespace tavu::win32 {

CWindowTimer::CWindowTimer(HWND owner, std::int32_t intervalMs) : CMessageWindow(owner)
{
    if (intervalMs != 0) checkInterval(intervalMs);
    interval_ = intervalMs;
}

CWindowTimer::~CWindowTimer()
{
    stop();
}

void CWindowTimer::checkInterval(std::int32_t intervalMs)
{
    if (intervalMs <= 0) throw CInvalidArgError(String("window timer intervals have to be >=0"), String());
}

void CWindowTimer::setInterval(std::int32_t intervalMs)
{
    checkInterval(intervalMs);
    interval_ = intervalMs;
    if (timerId_ != 0) start();
}

void CWindowTimer::start()
{
    stop();
    timerId_ = SetTimer(getWindow(), TimerId, static_cast<UINT>(interval_), nullptr);
}

void CWindowTimer::stop()
{
    if (timerId_ != 0) {
        KillTimer(getWindow(), timerId_);
        timerId_ = 0;
    }
    removeWaitingTimerMessages();
}

void CWindowTimer::removeWaitingTimerMessages()
{
    MSG message;
    while (PeekMessageW(&message, getWindow(), WM_TIMER, WM_TIMER, PM_REMOVE)) {
    }
}

void CWindowTimer::addTimerListener(ITimerListener* listener)
{
    listeners_.append(listener, false);
}

bool CWindowTimer::removeTimerListener(ITimerListener* listener)
{
    return listeners_.remove(listener);
}

LRESULT CWindowTimer::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_TIMER) return CMessageWindow::handleMessage(message, wParam, lParam);
    if (timerId_ == 0 || wParam != timerId_) return 0;
    // Ticks that piled up while the thread was busy make one call.
    removeWaitingTimerMessages();
    for (std::int32_t i = listeners_.getCount(); i-- > 0;) {
        if (i >= listeners_.getCount()) continue;
        if (ITimerListener* listener = listeners_.get(i)) listener->onTimer();
    }
    return 0;
}

} // namespace tavu::win32
