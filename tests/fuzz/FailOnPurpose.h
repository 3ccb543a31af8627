#pragma once

#include <cstdlib>

// TESSARINE_FUZZ_FAIL=1 fails a target's last check on every input, so the suite can see that a failed check
// shows in a reproducer's exit status as surely as a passing input does.
inline bool failOnPurpose()
{
    static const bool fail = std::getenv("TESSARINE_FUZZ_FAIL") != nullptr;
    return fail;
}
