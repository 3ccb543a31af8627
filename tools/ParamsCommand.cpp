/*
 * Prints the processor's parameters, as tab-separated lines or, with --json, as an array of
 * objects. Both forms walk getParameters in order, so the index shown is the parameter's position
 * in the processor.
 */
#include "Commands.h"

#include <iostream>

using namespace CommandLine;

int runParams(const juce::StringArray& args)
{
    const auto options = parseOptions(args, 2, {}, {"--json"});
    TessarineProcessor processor;
    const auto& all = processor.getParameters();

    if (options.flags.count("--json") == 0)
    {
        for (int i = 0; i < all.size(); ++i)
        {
            // getParameters hands out base class pointers; the ID and the range belong to
            // RangedAudioParameter, hence the cast.
            auto* p = dynamic_cast<juce::RangedAudioParameter*>(all[i]);
            std::cout << i << "\t" << p->getParameterID() << "\t" << p->getName(100) << "\t"
                      << p->getText(p->getDefaultValue(), 100) << "\n";
        }
        return 0;
    }

    juce::Array<juce::var> list;
    for (int i = 0; i < all.size(); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*>(all[i]);
        auto* object = new juce::DynamicObject();
        const auto& range = p->getNormalisableRange();
        object->setProperty("index", i);
        object->setProperty("id", p->getParameterID());
        object->setProperty("name", p->getName(100));
        juce::String kind = "float";
        // Choice and bool parameters are ranged parameters too, so they are told apart by their
        // own types; any other type keeps the kind "float".
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*>(p))
        {
            kind = "choice";
            juce::Array<juce::var> choices;
            for (const auto& c : choice->choices)
                choices.add(c);
            object->setProperty("choices", choices);
        }
        else if (dynamic_cast<juce::AudioParameterBool*>(p) != nullptr)
        {
            kind = "bool";
        }
        object->setProperty("kind", kind);
        object->setProperty("min", range.start);
        object->setProperty("max", range.end);
        // JUCE keeps the default normalised from 0 to 1, while min and max are in real units. On
        // an unskewed range from 20 to 220 a stored 0.5 is reported as 120.
        object->setProperty("default", p->convertFrom0to1(p->getDefaultValue()));
        object->setProperty("defaultText", p->getText(p->getDefaultValue(), 100));
        object->setProperty("automatable", p->isAutomatable());
        if (kind == "float")
        {
            object->setProperty("interval", range.interval);
            object->setProperty("skew", range.skew);
        }
        list.add(juce::var(object));
    }
    std::cout << juce::JSON::toString(juce::var(list), false) << std::endl;
    return 0;
}
