#pragma once
// Lines for an optional diagnostic sink: the text alone, "text value" or "text a / b". A null
// sink costs one comparison; a failing sink never disturbs the check that wrote to it.
#include "video/IDVDVideoDiagnosticSink.h"

#include <cstdint>

namespace orbx {

void dvdVideoTrace(IDVDVideoDiagnosticSink* sink, const char* text);
void dvdVideoTrace(IDVDVideoDiagnosticSink* sink, const char* text, std::int64_t value);
void dvdVideoTrace(IDVDVideoDiagnosticSink* sink, const char* text, std::int64_t a, std::int64_t b);
void dvdVideoError(IDVDVideoDiagnosticSink* sink, const char* text);
void dvdVideoError(IDVDVideoDiagnosticSink* sink, const char* text, std::int64_t value);
void dvdVideoError(IDVDVideoDiagnosticSink* sink, const char* text, std::int64_t a, std::int64_t b);

} // namespace orbx
