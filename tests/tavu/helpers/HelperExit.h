#pragma once

// Exit codes of the helper process.
enum class HelperExit : int {
    ok = 0,
    badArguments = 2,
    threw = 3,
    returned = 4,
    timedOut = 5,
};
