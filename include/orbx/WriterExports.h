#pragma once
// The export that makes the disc-image writer for hosts.
#include <cstdint>

extern "C" {

// A new writer queried for iid into out. False, nothing handed out, before
// ORBX_Project_SetManager (no manager, no URL serializer registry) or when the writer does not
// answer iid; with -120 as the last error when memory runs out.
bool ORBX_Project_CreateSessionedDiscImageWriter(std::int32_t iid, void** out);

} // extern "C"
