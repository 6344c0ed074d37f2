#pragma once
// What an entry of a source folder is when it is neither a plain file nor a folder: a pipe, a
// socket or a device (a Linux folder holds them; Wine lists them as empty files, Windows shows
// those that WSL made as reparse points). The library takes such an entry as an empty file.
#include <windows.h>

#include <string>

namespace host {

// The path in the "\\?\" form, which takes every part as it is (a trailing dot or blank, a
// device name); a path without its drive or server as it is.
std::wstring literalPath(const std::wstring& path);

// "a pipe (FIFO)", "a socket" or "a device"; empty for a plain file. found: the entry as the
// folder lists it, or null. Only an entry that lists no bytes is opened to tell.
std::string specialKind(const std::wstring& path, const WIN32_FIND_DATAW* found);

} // namespace host
