#pragma once

#include "EditorFeed.h"
#include "MaskPublication.h"
#include "PaintSession.h"
#include "Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

// All the editor may see and do of the plug-in: its parameters, the published mask, what the audio thread
// leaves for it, and loading a picture or a look. The editor is built against this, never the processor
// class.
class EditorConnection
{
public:
    virtual ~EditorConnection() = default;

    virtual juce::AudioProcessorValueTreeState& parameterState() noexcept = 0;
    // Message thread.
    virtual MaskPublication::Snapshot maskSnapshot() const = 0;
    virtual EditorFeed& editorFeed() noexcept = 0;
    // 0 until the host has said.
    virtual double currentSampleRate() const noexcept = 0;
    // Each returns an empty string on success, otherwise the text to show the user.
    virtual juce::String loadPicture(const juce::File& file) = 0;
    virtual juce::String loadPicture(const juce::MemoryBlock& bytes, const juce::String& name) = 0;
    // Several files as one sequence, in the order of their names.
    virtual juce::String loadPictures(const juce::Array<juce::File>& files) = 0;
    virtual juce::String loadPictures(const std::vector<PictureFile>& pictures) = 0;
    // The sequence's frames rearranged, duplicated, removed or added (see PictureIntake::arranged), and how
    // many it has now (the published mask may not have them yet).
    virtual juce::String arrangeFrames(const std::vector<int>& order) = 0;
    virtual int frameCount() const = 0;
    // A look: every setting and the picture, as a saved state; refused whole if damaged. Also returns the
    // text to show when a newer format's look was taken in part.
    virtual juce::String loadLook(const juce::MemoryBlock& look) = 0;
    virtual juce::MemoryBlock currentLook() = 0;
    // Message thread: what the host's last restore left to tell the user, once; empty when nothing.
    virtual juce::String takeStateNotice() = 0;
    // Painting on the picture, with its undo steps; they last as long as the plug-in instance.
    virtual PaintSession& paintSession() noexcept = 0;
    // The processor the editor window belongs to, as the framework needs it.
    virtual juce::AudioProcessor& audioProcessor() noexcept = 0;
};
