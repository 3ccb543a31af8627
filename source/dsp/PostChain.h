#pragma once

#include "FeedbackDelay.h"
#include "MaskFilterKernels.h"
#include "PostChainParams.h"
#include "ReverbStage.h"
#include "SubBlock.h"
#include "ThreeNodeEq.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// Drive, delay, reverb and EQ after the mask filter, each optional, in that order. A stage that is off
// keeps its memory untouched and picks up where it left off when switched back on.
class PostChain
{
public:
    // Safe to run at 44.1 kHz straight away, with echoes of at most 50 ms; prepare() for the real rate sizes
    // the echo line for the longest delay.
    PostChain();

    // realTime: every page of the echo line is taken now (see FeedbackDelay::prepare).
    void prepare(double newSampleRate, bool realTime = true);

    // In place on the first two channels; the block is at most maxSubBlock samples long.
    void process(juce::AudioBuffer<float>& subBlock, const PostChainParams& params) noexcept;

private:
    void prepare(double newSampleRate, double longestEchoSeconds, bool realTime);
    void processDrive(juce::AudioBuffer<float>& subBlock, int numChannels,
                      const PostChainParams& params) noexcept;
    void processDelay(juce::AudioBuffer<float>& subBlock, int numChannels,
                      const PostChainParams& params) noexcept;

    double sampleRate = 44100.0;
    std::array<float, 2> driveLowpass{};
    std::array<std::array<float, maxSubBlock>, 2> shaped{};
    const MaskFilterKernels::Set& kernels = MaskFilterKernels::best();
    FeedbackDelay delayLine;
    ReverbStage reverb;
    ThreeNodeEq eq;
};
