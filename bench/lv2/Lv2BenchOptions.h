#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// What the LV2 benchmark is asked to time, from its command line.
struct Lv2BenchOptions
{
    juce::String uri;
    juce::String name;
    std::vector<std::pair<juce::String, juce::String>> settings;
    double seconds = 60.0;
    double rate = 48000.0;
    int block = 512;
    int repeat = 1;
    juce::File picture;
    juce::File makePicture;
    bool listParams = false;

    // Exits with the usage on a mistake, or after --help.
    static Lv2BenchOptions parse(int argc, char** argv);
};
