#pragma once

#include "PictureFile.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// Where looks come from: the factory looks, built-in pictures and sequences embedded in the binary, and the
// user's own looks, saved states in their data folder. A look's bytes are exactly a saved state, so loading
// one is the restore a host does.
class LookLibrary
{
public:
    static constexpr const char* extension = ".tessarine";

    struct Look
    {
        juce::String category; // "" for the user's own
        juce::String name;
        juce::File file; // the user's only
    };

    // The embedded ones, in a fixed order (category, then name).
    static std::vector<Look> factoryLooks();
    static juce::StringArray pictureNames();
    // By name, ignoring case; "Rhythm/Straight Gate" also names a factory look.
    static std::optional<juce::MemoryBlock> factoryLook(const juce::String& name);
    static std::optional<juce::MemoryBlock> picture(const juce::String& name);
    // Built-in sequences, by name as pictures are: every frame's file, in playing order; empty if none.
    static juce::StringArray sequenceNames();
    static std::vector<PictureFile> sequence(const juce::String& name);

    // $XDG_DATA_HOME/Tessarine/Looks (default ~/.local/share), %APPDATA%\Tessarine\Looks on Windows.
    static juce::File defaultFolder();

    explicit LookLibrary(juce::File userFolder = defaultFolder());

    const juce::File& folder() const noexcept { return userFolder; }
    std::vector<Look> userLooks() const;

    // A factory look, then a user look, by name; or a file.
    std::optional<juce::MemoryBlock> find(const juce::String& nameOrPath) const;

    // A file name that is safe on every system and stays inside the folder; empty if nothing usable is left.
    static juce::String safeFileName(const juce::String& name);
    juce::File fileFor(const juce::String& name) const;

    // Writes the state as the user's look; refuses to replace an existing one unless told to. The message
    // says why it failed (no name, a folder that cannot be made or written).
    juce::Result save(const juce::String& name, const juce::MemoryBlock& state, bool replace) const;

private:
    juce::File userFolder;
};
