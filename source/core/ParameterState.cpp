#include "ParameterState.h"

#include "Parameters.h"

#include <cmath>
#include <map>

namespace
{
// The names JUCE's AudioProcessorValueTreeState gives its entries.
const juce::Identifier parameterType{"PARAM"};
const juce::Identifier idProperty{"id"};
const juce::Identifier valueProperty{"value"};

juce::RangedAudioParameter* ranged(juce::AudioProcessorParameter* parameter)
{
    return dynamic_cast<juce::RangedAudioParameter*>(parameter);
}

// Exactly as declared: the round trip through the normalised default can land an ulp away on a skewed range.
double defaultOf(const juce::RangedAudioParameter& p)
{
    if (const auto* declaration = findParameterDeclaration(p.getParameterID()))
        return static_cast<double>(declaration->defaultValue);
    return static_cast<double>(p.convertFrom0to1(p.getDefaultValue()));
}

// The normalised value at which the parameter plays exactly `wanted`, when one lies close by. JUCE goes from
// a normalised value to the played one through two float round trips (the parameter keeps its value in real
// units, the tree's copy is taken from the parameter's normalised value), which can land an ulp or two away
// from where the plain conversion points, and a saved state would then not restore to itself.
float normalisedPlaying(const juce::RangedAudioParameter& p, float wanted)
{
    const auto played = [&p](float n) { return p.convertFrom0to1(p.convertTo0to1(p.convertFrom0to1(n))); };
    const auto first = p.convertTo0to1(wanted);
    if (played(first) == wanted)
        return first;
    auto below = first;
    auto above = first;
    for (int i = 0; i < 16; ++i)
    {
        below = std::nextafter(below, 0.0f);
        above = std::nextafter(above, 1.0f);
        if (played(above) == wanted)
            return above;
        if (played(below) == wanted)
            return below;
    }
    return first;
}
} // namespace

namespace ParameterState
{
void restore(juce::AudioProcessorValueTreeState& state, const juce::ValueTree& stored)
{
    std::map<juce::String, double> values;
    for (const auto& entry : stored)
        if (entry.hasType(parameterType) && entry.hasProperty(valueProperty))
            values[entry.getProperty(idProperty).toString()] =
                static_cast<double>(entry.getProperty(valueProperty));

    for (auto* parameter : state.processor.getParameters())
    {
        auto* p = ranged(parameter);
        if (p == nullptr)
            continue;
        const auto found = values.find(p->getParameterID());
        const auto& range = p->getNormalisableRange();
        const auto value =
            found != values.end() && std::isfinite(found->second) ? found->second : defaultOf(*p);
        const auto wanted =
            range.snapToLegalValue(static_cast<float>(juce::jlimit<double>(range.start, range.end, value)));
        const auto normalised = normalisedPlaying(*p, wanted);
        const auto* played = state.getRawParameterValue(p->getParameterID());
        if (played->load() != wanted && p->getValue() != normalised)
            p->setValueNotifyingHost(normalised);
    }

    state.replaceState(describe(state));
}

juce::ValueTree describe(juce::AudioProcessorValueTreeState& state)
{
    // JUCE keeps its entries in the order of its ID table, sorted by code point.
    juce::StringArray ids;
    for (auto* parameter : state.processor.getParameters())
        if (auto* p = ranged(parameter))
            ids.add(p->getParameterID());
    ids.sort(false);

    juce::ValueTree tree(state.state.getType());
    for (const auto& id : ids)
    {
        juce::ValueTree entry(parameterType);
        entry.setProperty(idProperty, id, nullptr);
        entry.setProperty(valueProperty, static_cast<double>(state.getRawParameterValue(id)->load()),
                          nullptr);
        tree.appendChild(entry, nullptr);
    }
    return tree;
}
} // namespace ParameterState
