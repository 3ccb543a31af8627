// Forced into every file of the checked build (scripts/test-sanitizers, with JUCE_LOG_ASSERTIONS=1): a JUCE
// assertion, or the report of its leak detector, ends the process after logging where it fired, so a test
// cannot pass over one. Included by the C files of the tree too, where it has nothing to do.
#pragma once

#ifdef __cplusplus
#include <cstdlib>
#include <cstring>

namespace TessarineChecks
{
// Assertions that are known and not ours, each with its reason. Matched by file and line, so a JUCE update
// that moves one makes it fatal again instead of hiding something new.
inline bool isKnownHostQuirk(const char* file, int line)
{
    const char* name = std::strrchr(file, '/');
    name = name != nullptr ? name + 1 : file;
    // JUCE's VST3 host checks that restartComponent arrives on its message thread; a JUCE plug-in on Linux
    // runs its own message thread until a host run loop is attached with the editor, and sends it from there.
    return std::strcmp(name, "juce_VST3PluginFormat.cpp") == 0 && line == 3635;
}

// Fuzzing feeds JUCE damaged data on purpose, and JUCE asserts on some of it by design; there
// TESSARINE_JUCE_ASSERTIONS=log leaves them logged only, as a release build would pass over them.
inline bool assertionsAreFatal()
{
    static const bool fatal = []
    {
        const char* setting = std::getenv("TESSARINE_JUCE_ASSERTIONS");
        return setting == nullptr || std::strcmp(setting, "log") != 0;
    }();
    return fatal;
}
} // namespace TessarineChecks

#define JUCE_LOG_CURRENT_ASSERTION                                                                           \
    juce::logAssertion(__FILE__, __LINE__);                                                                  \
    if (TessarineChecks::assertionsAreFatal() && !TessarineChecks::isKnownHostQuirk(__FILE__, __LINE__))     \
        std::abort();
#endif
