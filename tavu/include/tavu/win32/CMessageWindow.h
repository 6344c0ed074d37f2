#pragma once
#include "tavu/CObject.h"
#include "tavu/IBase.h"
#include "tavu/P.h"
#include "tavu/TFrailArray.h"
#include "tavu/win32/windowsApi.h"

namespace tavu::win32 {

// A hidden window that receives messages on the thread that made it and tells listeners of
// each. It must be used and destroyed on that thread; only postMessage may come from others.
class CMessageWindow : public CObject {
public:
    class IMessageListener : public virtual IBase {
    public:
        virtual void onMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;  // slot 0
    };

    // The class every message window shares.
    static const wchar_t WindowClassName[];

    // A WS_POPUP window, never shown, owned by `owner` when it is not null. Throws CError
    // "Error creating window." when Windows makes none.
    explicit CMessageWindow(HWND owner);
    ~CMessageWindow() override;
    CMessageWindow(const CMessageWindow&) = delete;
    CMessageWindow& operator=(const CMessageWindow&) = delete;

    // Whether Windows accepted the message is not reported.
    void postMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Takes no reference; the same listener may be added more than once.
    void addMessageListener(IMessageListener* listener);
    // Drops the first entry of the listener; false when there is none.
    bool removeMessageListener(IMessageListener* listener);

    // Every listener, last added first, then the default window procedure, whose result is
    // the answer: listeners cannot consume a message.
    virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    HWND getWindow() const { return window_; }

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static HINSTANCE registerWindowClass();

    HWND window_ = nullptr;
    TFrailArray<IMessageListener> messageListeners_;
};

} // namespace tavu::win32

namespace tavu {

// A message window without owner.
P<win32::CMessageWindow> makeMessageWindow();

} // namespace tavu
