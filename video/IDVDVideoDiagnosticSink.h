#pragma once
// Where the DVD-video folder layout can write what each of its checks saw: trace lines on
// the way, error lines where a check fails. Nothing in the library attaches one; it is there
// for tools and tests that want to see why a folder was refused.
#include "tavu/String.h"

namespace orbx {

class IDVDVideoDiagnosticSink {
public:
    // Lines come as wide text (UTF-16).
    virtual void Trace(const tavu::String& line) = 0;
    virtual void Error(const tavu::String& line) = 0;

protected:
    ~IDVDVideoDiagnosticSink() = default;
};

} // namespace orbx
