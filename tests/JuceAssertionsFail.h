// Forced into every file of the checked build (scripts/test-sanitizers, with JUCE_LOG_ASSERTIONS=1): a JUCE
// assertion, or the report of its leak detector, ends the process after logging where it fired, so a test
// cannot pass over one.
#pragma once

#include <cstdlib>

#define JUCE_LOG_CURRENT_ASSERTION                                                                           \
    juce::logAssertion(__FILE__, __LINE__);                                                                  \
    std::abort();
