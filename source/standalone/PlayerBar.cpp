/*
 * Controls the loop player with two buttons: one starts and stops it, the other shows what is
 * looping and opens a file chooser. The demo, a chosen file and a dropped file all end in the
 * player's setLoop, followed by a new button text, which doubles as the stored loop name. A file
 * is decoded in full before the player receives it, so a failed read leaves the old loop and name
 * in place.
 */
#include "PlayerBar.h"

#include "dsp/DemoSignal.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// Two bars at 120 BPM, so the loop keeps the beat.
constexpr double demoSeconds = 4.0;
constexpr double demoRate = 48000.0;
// The demo peaks near full scale; a first sound should leave the user some room.
constexpr float demoGain = 0.5f;
// Longer recordings are cut: the whole loop is held in memory.
constexpr double longestLoopSeconds = 600.0;
constexpr int playWidth = 52;
constexpr int gap = 4;

juce::AudioFormatManager& audioFormats()
{
    static juce::AudioFormatManager formats;
    // The manager is shared by all callers, and this check registers the formats only on first
    // use.
    if (formats.getNumKnownFormats() == 0)
        formats.registerBasicFormats();
    return formats;
}
} // namespace

PlayerBar::PlayerBar(LoopThroughProcessor& playerToUse) : player(playerToUse)
{
    playButton.setTooltip("Play or stop the loop through the effect");
    playButton.onClick = [this]
    {
        setPlaying(!player.isPlaying());
        // Reported here and not in setPlaying, so that setting the state from code does not
        // trigger the callback.
        if (onPlayingChanged)
            onPlayingChanged(player.isPlaying());
    };
    nameButton.setTooltip("Loop an audio file (WAV or AIFF), or drop one here");
    nameButton.onClick = [this]
    {
        dialog.open("Choose a recording to loop", {}, audioFormats().getWildcardForAllFormats(),
                    [this](const juce::File& file) { loopFile(file); });
    };
    addAndMakeVisible(playButton);
    addAndMakeVisible(nameButton);
    setPlaying(false);
}

void PlayerBar::loopDemo()
{
    auto demo = makeDemoSignal(demoRate, demoSeconds);
    demo.applyGain(demoGain);
    player.setLoop(std::move(demo), demoRate);
    nameButton.setButtonText("Demo loop");
}

bool PlayerBar::loopFile(const juce::File& file)
{
    const std::unique_ptr<juce::AudioFormatReader> reader(audioFormats().createReaderFor(file));
    // The player ignores recordings of fewer than two samples, so they are refused here.
    if (reader == nullptr || reader->lengthInSamples < 2 || reader->sampleRate <= 0.0)
        return false;
    // The limit is applied in 64 bits before narrowing to int. At 48000 Hz it is 28,800,000
    // samples.
    const auto length = static_cast<int>(std::min<juce::int64>(
        reader->lengthInSamples, static_cast<juce::int64>(reader->sampleRate * longestLoopSeconds)));
    juce::AudioBuffer<float> audio(static_cast<int>(std::min(reader->numChannels, 2u)), length);
    // The right channel is requested only when the buffer has a second channel to hold it.
    if (!reader->read(&audio, 0, length, 0, true, audio.getNumChannels() > 1))
        return false;
    player.setLoop(std::move(audio), reader->sampleRate);
    nameButton.setButtonText(file.getFileName());
    return true;
}

void PlayerBar::setPlaying(bool shouldPlay)
{
    player.setPlaying(shouldPlay);
    playButton.setButtonText(shouldPlay ? "Stop" : "Play");
    playButton.setToggleState(shouldPlay, juce::dontSendNotification);
}

void PlayerBar::resized()
{
    auto area = getLocalBounds();
    playButton.setBounds(area.removeFromLeft(playWidth));
    area.removeFromLeft(gap);
    nameButton.setBounds(area);
}

bool PlayerBar::isInterestedInFileDrag(const juce::StringArray& files)
{
    // Judges by the extension alone; whether the content can be read is settled in loopFile after
    // the drop.
    return files.size() == 1 &&
           audioFormats().findFormatForFileExtension(juce::File(files[0]).getFileExtension()) != nullptr;
}

void PlayerBar::filesDropped(const juce::StringArray& files, int, int)
{
    if (!files.isEmpty())
        loopFile(juce::File(files[0]));
}
