#pragma once
// The message boxes the transport shows (an old ASPI manager, a failed or timed-out wait) all
// go through this one function, so that a test or a headless host can put its own in place
// and never block on a box.
#include <cstdint>

namespace aspi {

enum class MessageIcon : std::uint8_t { Information, Stop };

using MessageBoxFunction = void (*)(const char* text, const char* title, MessageIcon icon);

// Shows the box through the installed function (MessageBoxA without an owner by default).
void showMessageBox(const char* text, const char* title, MessageIcon icon);

// Installs `function` (null restores MessageBoxA) and returns the one it replaces.
MessageBoxFunction setMessageBoxFunction(MessageBoxFunction function);

} // namespace aspi
