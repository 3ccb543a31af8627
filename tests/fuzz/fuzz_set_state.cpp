// A host hands back whatever session bytes it kept, truncated or damaged ones included. Restoring them must
// neither crash nor wedge the plug-in: afterwards it still saves a state that says exactly what it plays, and
// a state it saved restores to itself.
#include "core/TessarineProcessor.h"
#include "FailOnPurpose.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace
{
void require(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "fuzz_set_state: %s\n", what);
        std::abort();
    }
}

// One instance for the whole run, as in a host session. The fuzzing thread holds it, not a static: exit()
// destroys thread-local objects before any static, so the session shuts down as an application's would
// before JUCE's leak detectors count what is left, and a reproducer's exit status is the input's verdict.
struct Session
{
    const juce::ScopedJuceInitialiser_GUI initialiser;
    TessarineProcessor processor;
};

TessarineProcessor& processor()
{
    thread_local Session session;
    return session.processor;
}

// One entry per parameter at the value the processor plays, and the picture properties only with a picture.
void requireDescribes(TessarineProcessor& p, const juce::MemoryBlock& saved)
{
    const auto tree = juce::ValueTree::readFromData(saved.getData(), saved.getSize());
    const auto params = tree.getChildWithName("PARAMETERS");
    require(tree.getNumChildren() == 1 && params.getNumChildren() == numParameters,
            "the saved state does not hold one entry per parameter");
    std::set<juce::String> seen;
    for (const auto& entry : params)
    {
        const auto id = entry.getProperty("id").toString();
        const auto* played = p.parameterState().getRawParameterValue(id);
        require(played != nullptr && seen.insert(id).second,
                "the saved state names an unknown or repeated ID");
        require(static_cast<double>(entry.getProperty("value", std::nan(""))) ==
                    static_cast<double>(played->load()),
                "a saved parameter value is not the one played");
    }
    const auto hasPicture = !p.getImageBytes().isEmpty();
    require(tree.hasProperty("imageData") == hasPicture && tree.hasProperty("imageName") == hasPicture,
            "the picture properties do not match the loaded picture");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t>(INT_MAX))
        return 0;
    auto& p = processor();

    juce::MemoryBlock before;
    p.getStateInformation(before);
    p.setStateInformation(data, static_cast<int>(size));

    juce::MemoryBlock after;
    p.getStateInformation(after);
    require(!after.isEmpty(), "no state after restoring");
    requireDescribes(p, after);

    if (after != before)
    {
        p.setStateInformation(after.getData(), static_cast<int>(after.getSize()));
        juce::MemoryBlock again;
        p.getStateInformation(again);
        require(again == after, "a saved state does not restore to itself");
    }

    // The mask rebuild for this input runs now, so a crash in it is charged to the input that caused it.
    require(p.waitForMask(60000), "mask rebuild did not finish");
    require(!failOnPurpose(), "failing on purpose (TESSARINE_FUZZ_FAIL is set)");
    return 0;
}
