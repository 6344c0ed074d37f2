// orbx-host erase <drive> [--full]: an erase project written to the rewritable disc in the
// drive by the library's writer, quickly (the disc's table of contents) or the whole disc.
#include "host/Commands.h"
#include "host/DiscRecorder.h"
#include "host/HostFeedback.h"
#include "host/HostStatusDevice.h"
#include "host/OrbxLibrary.h"
#include "host/Report.h"
#include "host/WriteCommandMessages.h"

#include <cstdio>

namespace host {

int eraseCommand(const Arguments& args)
{
    const CommandWords words = splitWords(args, {L"--full"}, {});
    if (!words.error.empty())
        return complain(BadInput, words.error);
    if (words.operands.size() != 1)
        return complain(BadInput, "erase takes a drive (orbx-host --help)");

    OrbxLibrary library;
    if (!library.open())
        return complain(Failed, library.error());
    Report report(library);
    WriteTarget target;
    report.setWording([&](std::int32_t id, orbx::IProperties* parameters) {
        return writeMessageText(id, parameters, target);
    });
    HostFeedback feedback(library, report);
    HostStatusDevice status(library, report);
    DiscRecorder recorder(library, report, status, target);
    if (int refused = recorder.chooseDrive(words.operands[0]))
        return refused;
    if (int failed = recorder.erase(words.flags.count(L"--full") != 0))
        return failed;
    std::printf("erased\n");
    return Done;
}

} // namespace host
