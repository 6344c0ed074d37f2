#include "video/DVDVideoDiagnostics.h"

#include "tavu/CStringFormat.h"
#include "tavu/stringConv.h"

namespace orbx {

namespace {

enum class Channel { Trace, Error };

void writeLine(IDVDVideoDiagnosticSink* sink, Channel channel, const char* text, int values, std::int64_t a,
           std::int64_t b)
{
    if (!sink)
        return;
    try {
        tavu::String line(text);
        if (values > 0) {
            tavu::CStringFormat f(tavu::String(values == 1 ? "%s %d" : "%s %d / %d"));
            f << line;
            f.doInt(static_cast<std::uint64_t>(a), true);
            if (values == 2)
                f.doInt(static_cast<std::uint64_t>(b), true);
            line = f.str();
        }
        line = tavu::toWChar(line);
        if (channel == Channel::Trace)
            sink->Trace(line);
        else
            sink->Error(line);
    } catch (...) {
        // A diagnostic line is never worth a different outcome of the check that wrote it.
    }
}

} // namespace

void dvdVideoTrace(IDVDVideoDiagnosticSink* sink, const char* text) { writeLine(sink, Channel::Trace, text, 0, 0, 0); }
void dvdVideoTrace(IDVDVideoDiagnosticSink* sink, const char* text, std::int64_t value)
{
    writeLine(sink, Channel::Trace, text, 1, value, 0);
}
void dvdVideoTrace(IDVDVideoDiagnosticSink* sink, const char* text, std::int64_t a, std::int64_t b)
{
    writeLine(sink, Channel::Trace, text, 2, a, b);
}
void dvdVideoError(IDVDVideoDiagnosticSink* sink, const char* text) { writeLine(sink, Channel::Error, text, 0, 0, 0); }
void dvdVideoError(IDVDVideoDiagnosticSink* sink, const char* text, std::int64_t value)
{
    writeLine(sink, Channel::Error, text, 1, value, 0);
}
void dvdVideoError(IDVDVideoDiagnosticSink* sink, const char* text, std::int64_t a, std::int64_t b)
{
    writeLine(sink, Channel::Error, text, 2, a, b);
}

} // namespace orbx
