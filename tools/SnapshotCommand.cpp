/*
 * Draws the plug-in's editor into a PNG without putting it on screen. runSnapshot loads state,
 * settings and picture, prepares the processor and waits for the mask before it creates and sizes
 * the editor. TimerClock then calls the editor's timer callbacks by hand: in step with a demo
 * signal when --feed is given, otherwise once each. Time is counted in samples played and not by
 * the wall clock, so the callbacks fall at the same points of the signal however fast the machine
 * runs.
 */
#include "Commands.h"
#include "dsp/DemoSignal.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

using namespace CommandLine;

namespace
{
constexpr double feedRate = 48000.0;
constexpr int feedBlock = 512;

// Every timer in the editor, each fired as often as its interval says for the time that has passed.
class TimerClock
{
public:
    // The timers are gathered once, as plain pointers. Components added later are not seen, and
    // the clock must not be used after one of the collected components is deleted.
    explicit TimerClock(juce::Component& root) { collect(root); }

    void advance(double milliseconds)
    {
        for (auto& [timer, elapsed] : timers)
        {
            elapsed += milliseconds;
            const auto interval = timer->getTimerInterval();
            // Time left over is kept for the next call. With a 33 ms interval and blocks of 512 at
            // 48 kHz, about 10.67 ms each, the first callback comes in the fourth block and some
            // 9.67 ms carry over. A stopped timer has interval zero, which the first test keeps
            // from looping for ever.
            while (interval > 0 && elapsed >= interval)
            {
                elapsed -= interval;
                timer->timerCallback();
            }
        }
    }

    void tickAll()
    {
        // Fires each timer once whatever its interval, even if it is not running.
        for (auto& entry : timers)
            entry.first->timerCallback();
    }

private:
    void collect(juce::Component& component)
    {
        // Finds components that are themselves timers; a timer held as a member of a component is
        // not reached this way.
        if (auto* timer = dynamic_cast<juce::Timer*>(&component))
            timers.emplace(timer, 0.0);
        for (auto* child : component.getChildren())
            collect(*child);
    }

    std::map<juce::Timer*, double> timers;
};

juce::Point<int> parseSize(const juce::String& text)
{
    const auto w = parseNumber(text.upToFirstOccurrenceOf("x", false, true));
    const auto h = parseNumber(text.fromFirstOccurrenceOf("x", false, true));
    // Both sides must be numbers from 1 to 16384. "800x600" and "800X600" are both accepted, and
    // fractions are cut off below.
    if (!text.containsIgnoreCase("x") || !w || !h || *w < 1 || *h < 1 || *w > 16384 || *h > 16384)
        fail(exitUsage, "--size expects WIDTHxHEIGHT, got '" + text + "'");
    return {static_cast<int>(*w), static_cast<int>(*h)};
}

// Plays the demo signal through the processor in real-time-sized blocks, the editor's timers in step.
void feed(TessarineProcessor& processor, TimerClock& clock, double seconds)
{
    const auto signal = makeDemoSignal(feedRate, seconds);
    PlayHead playHead;
    processor.setPlayHead(&playHead);
    juce::AudioBuffer<float> block(2, feedBlock);
    juce::MidiBuffer midi;
    for (int done = 0; done < signal.getNumSamples(); done += feedBlock)
    {
        const auto n = std::min(feedBlock, signal.getNumSamples() - done);
        block.setSize(2, n, false, false, true);
        for (int c = 0; c < 2; ++c)
            block.copyFrom(c, 0, signal, c, done, n);
        playHead.ppq = static_cast<double>(done) * playHead.bpm / (60.0 * feedRate);
        processor.processBlock(block, midi);
        // The clock moves by n samples, not by feedBlock, so a short last block adds only the time
        // it really lasts.
        clock.advance(1000.0 * n / feedRate);
    }
    processor.setPlayHead(nullptr);
}
} // namespace

// The plug-in as a host makes it, editor and all.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

int runSnapshot(const juce::StringArray& args)
{
    const auto options =
        parseOptions(args, 2, {"--out", "--image", "--state", "--look", "--size", "--scale", "--feed"}, {});
    const auto outFile = fileArgument(requiredOption(options, "--out"));
    if (extensionOf(outFile) != ".png")
        fail(exitUsage, "--out must end in .png");
    const auto scale = static_cast<float>(numberOption(options, "--scale", 1.0, 0.25, 4.0));
    const auto seconds = numberOption(options, "--feed", 0.0, 0.0, 600.0);

    // The factory function returns an object that the caller owns. It is declared before the
    // editor, so it outlives it.
    std::unique_ptr<TessarineProcessor> plugin(dynamic_cast<TessarineProcessor*>(createPluginFilter()));
    auto& processor = *plugin;
    restoreState(processor, options);
    applySettings(processor, options);
    loadPicture(processor, options);
    processor.setRateAndBufferSizeDetails(feedRate, feedBlock);
    processor.prepareToPlay(feedRate, feedBlock);
    waitForMask(processor);

    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    if (const auto it = options.values.find("--size"); it != options.values.end())
    {
        // As a host does: ask for a size and take what the editor's constrainer grants.
        const auto wanted = parseSize(it->second);
        auto bounds = juce::Rectangle<int>(wanted.x, wanted.y);
        // The flags say that the bottom and right edges are being dragged, so the constrainer
        // adjusts width and height from a fixed top left corner. Without a constrainer the wanted
        // size is used as it is.
        if (auto* constrainer = editor->getConstrainer())
            constrainer->checkBounds(bounds, editor->getBounds(), {0, 0, 1 << 16, 1 << 16}, false, false,
                                     true, true);
        editor->setBounds(bounds);
    }

    TimerClock clock(*editor);
    if (seconds > 0.0)
        feed(processor, clock, seconds);
    else
        clock.tickAll();

    // scale multiplies the pixels, not the layout: an 800x600 editor at scale 2 gives a picture of
    // 1600x1200.
    const auto image = editor->createComponentSnapshot(editor->getLocalBounds(), true, scale);
    // JUCE requires an editor to be deleted before its processor; the image holds its own pixels
    // and stays valid.
    editor.reset();
    writeAtomically(outFile, [&](const juce::File& temp) { return writePng(image, temp); });
    return 0;
}
