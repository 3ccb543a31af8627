#pragma once

#include "EqCoefficients.h"
#include "PostChainParams.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// Three second-order sections in series (low, mid, high node), run in double precision. A node at 0 dB
// whose memory has died away is skipped: it would pass the signal through unchanged.
class ThreeNodeEq
{
public:
    void prepare(double newSampleRate) noexcept;
    void reset() noexcept;

    // The middle node is always a bell; only the first two channels are filtered.
    void process(juce::AudioBuffer<float>& block, const std::array<EqNodeParams, 3>& nodes) noexcept;

private:
    static constexpr int numChannels = 2;
    static constexpr int numNodes = 3;

    // A transposed direct form II memory kept as s1 = pending - a1 * lastOut, so that the output's dependency
    // chain per sample is one multiply and one subtract. `a1` is the coefficient the split was made with.
    struct SectionState
    {
        double pending = 0.0;
        double lastOut = 0.0;
        double s2 = 0.0;
        double a1 = 0.0;

        double s1() const noexcept { return pending - a1 * lastOut; }
        bool isEmpty() const noexcept { return pending == 0.0 && lastOut == 0.0 && s2 == 0.0; }
    };

    // The running nodes in cascade, sample by sample, both channels side by side: their recursions overlap,
    // where node after node over the whole block left each one's latency exposed. A mono block runs the
    // second lane on silence and keeps nothing of it.
    template <int numRunning, bool stereo>
    void runCascade(const std::array<size_t, numNodes>& running, juce::AudioBuffer<float>& block,
                    int numSamples) noexcept;
    template <bool stereo>
    void runNodes(const std::array<size_t, numNodes>& running, int numRunning,
                  juce::AudioBuffer<float>& block, int numSamples) noexcept;

    // The nodes' coefficients, made again only when a node's settings change: the settings arrive with every
    // sub-block, and making a bell's or shelf's coefficients costs a sine, a cosine and a power.
    void updateCoefficients(const std::array<EqNodeParams, numNodes>& nodes) noexcept;

    double sampleRate = 44100.0;
    std::array<std::array<SectionState, numNodes>, numChannels> state{};
    std::array<EqNodeParams, numNodes> coefficientsMadeFor{};
    std::array<EqCoefficients, numNodes> coefficients{};
    bool coefficientsValid = false;
};
