#include "device/AspiMessageBox.h"

#include "core/Win32.h"

namespace aspi {

namespace {

void systemMessageBox(const char* text, const char* title, MessageIcon icon)
{
    MessageBoxA(nullptr, text, title, icon == MessageIcon::Stop ? MB_ICONSTOP : MB_ICONINFORMATION);
}

MessageBoxFunction g_messageBox = systemMessageBox;

} // namespace

void showMessageBox(const char* text, const char* title, MessageIcon icon)
{
    __atomic_load_n(&g_messageBox, __ATOMIC_ACQUIRE)(text, title, icon);
}

MessageBoxFunction setMessageBoxFunction(MessageBoxFunction function)
{
    return __atomic_exchange_n(&g_messageBox, function ? function : systemMessageBox, __ATOMIC_ACQ_REL);
}

} // namespace aspi
