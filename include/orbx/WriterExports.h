#pragma once
// The export that makes the disc-image writer for hosts.
#include <cstdint>

extern "C" {

// A new writer queried for iid into out. False, nothing handed out, when the writer does not
// answer iid; with -120 as the last error when memory runs out. Needs ORBX_Project_SetManager
// (the writer finds the URL serializer registry through it): before that call, and after the
// manager's tear-down, it answers false, leaves out as it was and leaves the last error alone.
bool ORBX_Project_CreateSessionedDiscImageWriter(std::int32_t iid, void** out);

} // extern "C"
