/*
 * Draws the spectrograms of two signals one above the other, on the same time, frequency and
 * colour scales, so that equal places can be compared directly. drawSpectrogramComparison sizes
 * the image for the longer signal and calls drawPanel for each. For every pixel column drawPanel
 * mixes the channels to mono, windows and transforms one frame, and picks a frequency bin for each
 * row.
 */
#include "Spectrogram.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace
{
constexpr int fftOrder = 11;
constexpr int fftSize = 1 << fftOrder;
// A quarter of the 2048-sample frame, so neighbouring columns share three quarters of their
// samples.
constexpr int hop = 512;
constexpr int panelHeight = 256;
constexpr int labelHeight = 22;
constexpr double lowHz = 30.0;
constexpr double highHz = 20000.0;

juce::Colour heat(float level)
{
    // Dark blue through magenta and orange to pale yellow.
    const juce::Colour stops[] = {juce::Colour(8, 8, 24), juce::Colour(70, 20, 110),
                                  juce::Colour(190, 50, 90), juce::Colour(250, 150, 40),
                                  juce::Colour(255, 250, 200)};
    const auto x = juce::jlimit(0.0f, 1.0f, level) * 4.0f;
    // A level of 0.6 gives x = 2.4, which is 40% of the way from stop 2 to stop 3. At level 1, x
    // is 4, and the limit of 3 keeps i + 1 inside the five stops.
    const auto i = std::min(3, static_cast<int>(x));
    return stops[i].interpolatedWith(stops[i + 1], x - static_cast<float>(i));
}

void drawPanel(juce::Graphics& g, const juce::AudioBuffer<float>& audio, double rate, int top, int width,
               const juce::String& caption)
{
    juce::dsp::FFT fft(fftOrder);
    juce::dsp::WindowingFunction<float> window(fftSize, juce::dsp::WindowingFunction<float>::hann);
    // The frequency-only transform works in place and needs room for twice the frame size.
    std::vector<float> frame(2 * fftSize);
    const auto length = audio.getNumSamples();
    // Nothing exists above half the sample rate, so at 32 kHz the scale ends at 16 kHz.
    const auto highest = std::min(highHz, rate * 0.5);

    for (int column = 0; column < width; ++column)
    {
        const auto start = column * hop;
        // The last transform left its spectrum here; clearing also pads frames that run past the
        // end of the audio with zeros.
        std::fill(frame.begin(), frame.end(), 0.0f);
        for (int n = 0; n < fftSize && start + n < length; ++n)
        {
            float sum = 0.0f;
            for (int c = 0; c < audio.getNumChannels(); ++c)
                sum += audio.getSample(c, start + n);
            frame[static_cast<size_t>(n)] = sum / static_cast<float>(std::max(1, audio.getNumChannels()));
        }
        window.multiplyWithWindowingTable(frame.data(), fftSize);
        fft.performFrequencyOnlyForwardTransform(frame.data());

        for (int row = 0; row < panelHeight; ++row)
        {
            // Row 0 is the top and the highest pitch. At 48 kHz row 128 gives a position of about
            // 0.498, then about 765 Hz and bin 33.
            const auto position = 1.0 - (row + 0.5) / panelHeight;
            const auto hz = lowHz * std::pow(highest / lowHz, position);
            const auto bin = juce::jlimit(0, fftSize / 2, static_cast<int>(std::round(hz * fftSize / rate)));
            const auto dB =
                juce::Decibels::gainToDecibels(frame[static_cast<size_t>(bin)] * 4.0f / fftSize, -100.0f);
            // -90 dB and below become the darkest colour, -45 dB the middle stop, and 0 dB or more
            // the palest.
            g.setColour(heat((dB + 90.0f) / 90.0f));
            g.fillRect(column, top + labelHeight + row, 1, 1);
        }
    }
    g.setColour(juce::Colours::white);
    g.setFont(15.0f);
    g.drawText(caption, 6, top, width - 12, labelHeight, juce::Justification::centredLeft);
}
} // namespace

juce::Image drawSpectrogramComparison(const juce::AudioBuffer<float>& input,
                                      const juce::AudioBuffer<float>& output, double sampleRate)
{
    // One column per full hop of the longer signal, so 48000 samples give 93; the lower limit of
    // one keeps the image valid for very short audio.
    const auto width = std::max(1, std::max(input.getNumSamples(), output.getNumSamples()) / hop);
    juce::Image image(juce::Image::RGB, width, 2 * (panelHeight + labelHeight), true);
    juce::Graphics g(image);
    g.fillAll(juce::Colour(16, 16, 20));
    drawPanel(g, input, sampleRate, 0, width, "Input");
    drawPanel(g, output, sampleRate, panelHeight + labelHeight, width, "Output (Tessarine, demo picture)");
    return image;
}
