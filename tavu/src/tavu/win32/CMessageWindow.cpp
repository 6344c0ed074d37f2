#include "tavu/win32/CMessageWindow.h"

#include "tavu/CError.h"

namespace tavu {

P<win32::CMessageWindow> makeMessageWindow()
{
    return P<win32::CMessageWindow>::adopt(new win32::CMessageWindow(nullptr));
}

} // namespace tavu

namespace tavu::win32 {

const wchar_t CMessageWindow::WindowClassName[] = L"tavu.win32.CMessageWindow.WindowClass";

CMessageWindow::CMessageWindow(HWND owner)
{
    HINSTANCE instance = registerWindowClass();
    window_ = CreateWindowExW(0, WindowClassName, L"", WS_POPUP, 0, 0, 0, 0, owner, nullptr, instance, nullptr);
    // Without a desktop (a service, a headless session) no top-level window can be made; a
    // message-only window still receives posted and timer messages, only no broadcasts.
    if (!window_)
        window_ = CreateWindowExW(0, WindowClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (!window_) throw CError(String("Error creating window."), String());
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

CMessageWindow::~CMessageWindow()
{
    if (window_) {
        // Messages sent while the window goes away reach the default procedure only.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
        window_ = nullptr;
    }
}

HINSTANCE CMessageWindow::registerWindowClass()
{
    // The class belongs to the module that holds the window procedure, so that a library
    // that is unloaded and loaded again finds its own class, not the executable's.
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&CMessageWindow::windowProcedure), &module);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &CMessageWindow::windowProcedure;
    windowClass.hInstance = module;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW));
    windowClass.lpszClassName = WindowClassName;
    if (RegisterClassW(&windowClass)) return module;
    // The class exists. When it names another procedure it was left behind by an earlier
    // load of this code at another address: windows made from it would call into memory that
    // is no longer ours.
    WNDCLASSW existing{};
    if (GetClassInfoW(module, WindowClassName, &existing) && existing.lpfnWndProc != &CMessageWindow::windowProcedure) {
        UnregisterClassW(WindowClassName, module);
        RegisterClassW(&windowClass);
    }
    return module;
}

LRESULT CALLBACK CMessageWindow::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* object = reinterpret_cast<CMessageWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!object) return CallWindowProcW(DefWindowProcW, window, message, wParam, lParam);
    // A listener may drop the last reference; the object stays until the message is done.
    P<CMessageWindow> keep(object);
    return object->handleMessage(message, wParam, lParam);
}

void CMessageWindow::postMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    PostMessageW(window_, message, wParam, lParam);
}

void CMessageWindow::addMessageListener(IMessageListener* listener)
{
    messageListeners_.append(listener, false);
}

bool CMessageWindow::removeMessageListener(IMessageListener* listener)
{
    return messageListeners_.remove(listener);
}

LRESULT CMessageWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    for (std::int32_t i = messageListeners_.getCount(); i-- > 0;) {
        if (i >= messageListeners_.getCount()) continue;
        if (IMessageListener* listener = messageListeners_.get(i)) listener->onMessage(message, wParam, lParam);
    }
    return CallWindowProcW(DefWindowProcW, window_, message, wParam, lParam);
}

} // namespace tavu::win32
