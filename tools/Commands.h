#pragma once

#include "CommandLine.h"

// One entry per command: its name, usage text and the function that runs it (each in its own file).
struct Command
{
    const char* name;
    const char* usage;
    const char* summary;
    int (*run)(const juce::StringArray& args);
};

int runParams(const juce::StringArray& args);
int runRender(const juce::StringArray& args);
// Renders each input in a process of its own, as many at once as asked.
int runRenderBatch(const juce::StringArray& args, const CommandLine::Options& options);
int runGrid(const juce::StringArray& args);
int runMask(const juce::StringArray& args);
int runState(const juce::StringArray& args);
int runLooks(const juce::StringArray& args);
int runDemo(const juce::StringArray& args);
int runSnapshot(const juce::StringArray& args);

const std::vector<Command>& allCommands();
