#include "TessarineStandaloneWindow.h"

namespace
{
const char* const playingKey = "playerLooping";
constexpr int playerX = 76; // right of the Options button
constexpr int playerWidth = 260;
} // namespace

TessarineStandaloneWindow::TessarineStandaloneWindow(const juce::String& title, juce::PropertySet* settings)
    : StandaloneFilterWindow(
          title,
          juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
          settings, false)
{
    playerBar.setLookAndFeel(&barLook);
    playerBar.loopDemo();
    // Playing from the first start, so the first thing heard is the effect; a stop is remembered.
    const auto looping = settings == nullptr || settings->getBoolValue(playingKey, true);
    playerBar.setPlaying(looping);
    playerBar.onPlayingChanged = [settings](bool nowPlaying)
    {
        if (settings != nullptr)
            settings->setValue(playingKey, nowPlaying);
    };
    Component::addAndMakeVisible(playerBar);
    timerCallback();
    startTimer(500);
}

TessarineStandaloneWindow::~TessarineStandaloneWindow()
{
    stopTimer();
    // The device must stop calling the player before it goes, and the effect be prepared to play alone.
    if (auto* holder = getPluginHolder();
        holder != nullptr && holder->player.getCurrentProcessor() == &player)
    {
        holder->player.setProcessor(nullptr);
        player.setEffect(nullptr);
        holder->player.setProcessor(holder->processor.get());
    }
    playerBar.setLookAndFeel(nullptr);
}

void TessarineStandaloneWindow::resized()
{
    StandaloneFilterWindow::resized();
    playerBar.setBounds(playerX, 6, playerWidth, getTitleBarHeight() - 8);
}

void TessarineStandaloneWindow::timerCallback()
{
    auto* holder = getPluginHolder();
    if (holder == nullptr || holder->processor == nullptr)
        return;
    auto& device = holder->player;
    if (device.getCurrentProcessor() == &player && player.getEffect() == holder->processor.get())
        return;
    device.setProcessor(nullptr);
    player.setEffect(holder->processor.get());
    device.setProcessor(&player);
}
