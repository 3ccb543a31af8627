#pragma once

#include "CommandLine.h"

#include <string>
#include <vector>

// An option as the help and the manual page describe it; argument is empty for a flag.
struct OptionHelp
{
    const char* name;
    const char* argument;
    const char* text;
};

// One entry per command: its name, usage, what it does, its own options and the function that runs it (each
// in its own file). The help and the manual page are both made from these, so they cannot disagree.
struct Command
{
    const char* name;
    const char* usage;
    const char* summary;
    const char* description;
    std::vector<OptionHelp> options;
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
// Options that mean the same in every command that takes them, and those that stand without a command.
const std::vector<OptionHelp>& sharedOptions();
const std::vector<OptionHelp>& programOptions();

std::string usageText();
std::string commandHelp(const Command& command);
// The manual page, tessarine(1), as roff.
std::string manPage();
