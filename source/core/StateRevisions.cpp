#include "StateRevisions.h"

#include <algorithm>

namespace
{
const juce::Identifier versionProperty{"formatVersion"};
constexpr int unversioned = 1;
} // namespace

namespace StateRevisions
{
int versionOf(const juce::ValueTree& state)
{
    const auto stored = state.getProperty(versionProperty);
    return stored.isInt() || stored.isInt64() ? std::max(unversioned, static_cast<int>(stored)) : unversioned;
}

void markCurrent(juce::ValueTree& state)
{
    state.setProperty(versionProperty, current, nullptr);
}

void bringUpToDate(juce::ValueTree& state)
{
    const auto version = versionOf(state);
    if (version > current)
        return;
    // 1 -> 2: nothing in the data changes; parameters it lacks take their defaults on restore.
    // 2 -> 3: nothing either; "resolution" is lacking, so it plays its default, Standard.
    // 3 -> 4: nothing either: one picture is a sequence of one, and "advance" plays its default, Hold.
    markCurrent(state);
}

juce::String noticeFor(int storedVersion)
{
    if (storedVersion <= current)
        return {};
    return "Saved by a newer Tessarine (state format " + juce::String(storedVersion) + ", this one reads " +
           juce::String(current) + "): what this version does not know was left out.";
}
} // namespace StateRevisions
