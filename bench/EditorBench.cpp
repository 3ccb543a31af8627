// The editor's drawing cost: one full repaint of the whole window with the software renderer, at display
// scales 1 and 2, with a picture loaded and audio moving the meters and spectra; and one round of its timers.
#include "BenchAudio.h"
#include "core/TessarineProcessor.h"

#include <benchmark/benchmark.h>

#include <random>
#include <typeinfo>

// The plug-in as a host makes it, editor and all.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{

juce::MemoryBlock benchPicture()
{
    juce::Image image(juce::Image::RGB, 320, 240, true);
    {
        juce::Graphics g(image);
        g.setGradientFill(juce::ColourGradient(juce::Colours::darkblue, 0.0f, 0.0f, juce::Colours::orange,
                                               320.0f, 240.0f, false));
        g.fillAll();
        g.setColour(juce::Colours::white);
        g.fillEllipse(60.0f, 40.0f, 120.0f, 90.0f);
    }
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    return out.getMemoryBlock();
}

void collectTimers(juce::Component& component, std::vector<juce::Timer*>& timers)
{
    if (auto* timer = dynamic_cast<juce::Timer*>(&component))
        timers.push_back(timer);
    for (auto* child : component.getChildren())
        collectTimers(*child, timers);
}

// A playing plug-in with its editor open at design size.
struct OpenEditor
{
    OpenEditor()
    {
        processor.loadPicture(benchPicture(), "bench.png");
        processor.waitForMask(5000);
        processor.setRateAndBufferSizeDetails(BenchAudio::sampleRate, BenchAudio::blockSize);
        processor.prepareToPlay(BenchAudio::sampleRate, BenchAudio::blockSize);
        editor.reset(processor.createEditor());
        collectTimers(*editor, timers);
        for (int i = 0; i < 100; ++i)
            play();
    }

    // About 33 ms of noise, then every timer once, as the message thread would between two frames.
    void play()
    {
        std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
        for (int b = 0; b < 3; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < BenchAudio::blockSize; ++i)
                    block.setSample(c, i, noise(random));
            processor.processBlock(block, midi);
        }
        for (auto* timer : timers)
            timer->timerCallback();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioProcessor> plugin{createPluginFilter()};
    TessarineProcessor& processor = dynamic_cast<TessarineProcessor&>(*plugin);
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::vector<juce::Timer*> timers;
    juce::AudioBuffer<float> block{2, BenchAudio::blockSize};
    juce::MidiBuffer midi;
    std::mt19937 random{3};
};

// Repaints the whole of one component at a display scale, with fresh audio before each repaint.
void timeRepaints(benchmark::State& state, OpenEditor& open, juce::Component& component, float scale)
{
    juce::Image canvas(juce::Image::ARGB, juce::roundToInt(static_cast<float>(component.getWidth()) * scale),
                       juce::roundToInt(static_cast<float>(component.getHeight()) * scale), true);
    for (auto _ : state)
    {
        state.PauseTiming();
        open.play();
        state.ResumeTiming();
        juce::Graphics g(canvas);
        g.addTransform(juce::AffineTransform::scale(scale));
        component.paintEntireComponent(g, true);
    }
}

void BM_EditorFullRepaint(benchmark::State& state)
{
    OpenEditor open;
    timeRepaints(state, open, *open.editor, static_cast<float>(state.range(0)));
    state.SetLabel("scale " + std::to_string(state.range(0)));
}
BENCHMARK(BM_EditorFullRepaint)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One panel of the editor at a time (the panels are the children of the editor's scaled content), to see
// where a full repaint's time goes.
void BM_EditorPanelRepaint(benchmark::State& state)
{
    OpenEditor open;
    auto& content = *open.editor->getChildComponent(0);
    auto* panel = content.getChildComponent(static_cast<int>(state.range(0)));
    if (panel == nullptr || !panel->isVisible())
    {
        state.SkipWithError("no such panel");
        return;
    }
    timeRepaints(state, open, *panel, static_cast<float>(state.range(1)));
    state.SetLabel(juce::String(typeid(*panel).name()).trimCharactersAtStart("0123456789").toStdString() +
                   " scale " + std::to_string(state.range(1)));
}
BENCHMARK(BM_EditorPanelRepaint)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 7, 1), {1, 2}})
    ->Unit(benchmark::kMillisecond);

void BM_EditorTimerRound(benchmark::State& state)
{
    OpenEditor open;
    for (auto _ : state)
        for (auto* timer : open.timers)
            timer->timerCallback();
}
BENCHMARK(BM_EditorTimerRound)->Unit(benchmark::kMicrosecond);
} // namespace
