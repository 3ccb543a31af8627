/*
 * Embedded looks and pictures are found by scanning the resource list on each request, and their
 * category, name and frame number are read from the file name. User looks are files in one folder,
 * listed from disk on each call, so no list can go stale. A lookup by name tries the embedded
 * looks, then the folder, then the name as a path. Saving first turns the name into a file name,
 * and that file decides whether the look already exists.
 */
#include "LookLibrary.h"

#include "TessarineLooksData.h"

#include <algorithm>

namespace
{
// Embedded files are named "Category_Name.tessarine" (looks), "name-in-words.png" (pictures) and
// "name-in-words.N.png" (the Nth frame of a sequence, from 1).
struct Embedded
{
    juce::String file;
    const char* data;
    int size;
};

// Collects the resources whose original file name ends in the suffix, ignoring case, sorted so the
// order does not depend on the resource list. The entries point at the resource bytes and own
// nothing.
std::vector<Embedded> embedded(const juce::String& suffix)
{
    std::vector<Embedded> found;
    for (int i = 0; i < LooksData::namedResourceListSize; ++i)
    {
        const auto* resource = LooksData::namedResourceList[i];
        const juce::String file = LooksData::getNamedResourceOriginalFilename(resource);
        if (!file.endsWithIgnoreCase(suffix))
            continue;
        int size = 0;
        const auto* data = LooksData::getNamedResource(resource, size);
        found.push_back({file, data, size});
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.file < b.file; });
    return found;
}

// Takes off the last extension only: "waves.12.png" gives "waves.12", and a second call gives
// "waves", the sequence's name.
juce::String stemOf(const juce::String& file)
{
    return file.upToLastOccurrenceOf(".", false, false);
}

// "night-sky" becomes "Night Sky"; letters after the first of each word keep their case.
juce::String nameInWords(const juce::String& stem)
{
    auto words = juce::StringArray::fromTokens(stem, "-", "");
    for (auto& word : words)
        word = word.substring(0, 1).toUpperCase() + word.substring(1);
    return words.joinIntoString(" ");
}

bool namedBy(const juce::String& name, const juce::String& stem)
{
    return name.equalsIgnoreCase(nameInWords(stem)) || name.equalsIgnoreCase(stem);
}

// A frame's stem is its sequence's and the frame's number; 0 for a picture, whose stem has no dot.
int frameNumberOf(const juce::String& stem)
{
    const auto number = stem.fromLastOccurrenceOf(".", false, false);
    // A stem with no dot comes back whole from the search above, so without the dot test a picture
    // called "1984" would count as frame 1984.
    return stem.containsChar('.') && number.containsOnly("0123456789") ? number.getIntValue() : 0;
}

std::vector<Embedded> builtInPictures()
{
    // A dot left in the stem marks a frame, so files with one are taken out.
    auto files = embedded(".png");
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const auto& e) { return stemOf(e.file).containsChar('.'); }),
                files.end());
    return files;
}

// Every frame, ordered by sequence, then by number (so frame 10 follows frame 9).
std::vector<Embedded> builtInFrames()
{
    auto files = embedded(".png");
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const auto& e) { return frameNumberOf(stemOf(e.file)) < 1; }),
                files.end());
    // By file name alone "waves.10.png" comes before "waves.2.png"; comparing the sequence's name
    // first and then the number as an integer puts 2 before 10.
    std::stable_sort(files.begin(), files.end(),
                     [](const auto& a, const auto& b)
                     {
                         const auto sa = stemOf(stemOf(a.file)), sb = stemOf(stemOf(b.file));
                         return sa != sb ? sa < sb
                                         : frameNumberOf(stemOf(a.file)) < frameNumberOf(stemOf(b.file));
                     });
    return files;
}

// Splits at the first underscore, so "Rhythm_Straight Gate.tessarine" gives category "Rhythm" and
// name "Straight Gate", and later underscores stay in the name.
LookLibrary::Look factoryLookOf(const juce::String& file)
{
    const auto stem = file.upToLastOccurrenceOf(".", false, false);
    return {stem.upToFirstOccurrenceOf("_", false, false), stem.fromFirstOccurrenceOf("_", false, false), {}};
}

juce::MemoryBlock bytesOf(const Embedded& e)
{
    return {e.data, static_cast<size_t>(e.size)};
}
} // namespace

std::vector<LookLibrary::Look> LookLibrary::factoryLooks()
{
    std::vector<Look> looks;
    for (const auto& e : embedded(extension))
        looks.push_back(factoryLookOf(e.file));
    return looks;
}

juce::StringArray LookLibrary::pictureNames()
{
    juce::StringArray names;
    for (const auto& e : builtInPictures())
        names.add(nameInWords(stemOf(e.file)));
    return names;
}

std::optional<juce::MemoryBlock> LookLibrary::factoryLook(const juce::String& name)
{
    // A bare name shared by two categories finds the first in file-name order; the category form
    // reaches the other.
    for (const auto& e : embedded(extension))
    {
        const auto look = factoryLookOf(e.file);
        if (name.equalsIgnoreCase(look.name) || name.equalsIgnoreCase(look.category + "/" + look.name))
            return bytesOf(e);
    }
    return std::nullopt;
}

std::optional<juce::MemoryBlock> LookLibrary::picture(const juce::String& name)
{
    for (const auto& e : builtInPictures())
        if (namedBy(name, stemOf(e.file)))
            return bytesOf(e);
    return std::nullopt;
}

juce::StringArray LookLibrary::sequenceNames()
{
    juce::StringArray names;
    // Each frame yields its sequence's name, so repeats are dropped.
    for (const auto& e : builtInFrames())
        names.addIfNotAlreadyThere(nameInWords(stemOf(stemOf(e.file))));
    return names;
}

std::vector<PictureFile> LookLibrary::sequence(const juce::String& name)
{
    std::vector<PictureFile> frames;
    for (const auto& e : builtInFrames())
        if (namedBy(name, stemOf(stemOf(e.file))))
            frames.push_back({e.file, bytesOf(e)});
    return frames;
}

juce::File LookLibrary::defaultFolder()
{
    // Each Windows version has its own value that includes the Windows bit, so the bit is tested
    // instead of comparing for equality.
    if ((juce::SystemStats::getOperatingSystemType() & juce::SystemStats::Windows) != 0)
        return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
            .getChildFile("Tessarine")
            .getChildFile("Looks");
    // The XDG base directory rules: an unset or relative XDG_DATA_HOME means ~/.local/share.
    const auto xdg = juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {});
    const auto base =
        juce::File::isAbsolutePath(xdg)
            ? juce::File(xdg)
            : juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".local/share");
    return base.getChildFile("Tessarine").getChildFile("Looks");
}

LookLibrary::LookLibrary(juce::File folder) : userFolder(std::move(folder)) {}

std::vector<LookLibrary::Look> LookLibrary::userLooks() const
{
    auto files = userFolder.findChildFiles(juce::File::findFiles, false, juce::String("*") + extension,
                                           juce::File::FollowSymlinks::no);
    // Folder listing order differs between file systems, so the files are sorted to keep the list
    // steady.
    files.sort();
    std::vector<Look> looks;
    for (const auto& file : files)
        looks.push_back({{}, file.getFileNameWithoutExtension(), file});
    return looks;
}

std::optional<juce::MemoryBlock> LookLibrary::find(const juce::String& nameOrPath) const
{
    if (auto factory = factoryLook(nameOrPath))
        return factory;
    for (const auto& look : userLooks())
        if (look.name.equalsIgnoreCase(nameOrPath))
        {
            juce::MemoryBlock bytes;
            // A look that cannot be read does not end the search; the name is still tried as a
            // path.
            if (look.file.loadFileAsData(bytes))
                return bytes;
        }
    // An absolute path replaces the working directory here, so both kinds of path work.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(nameOrPath);
    juce::MemoryBlock bytes;
    if (file.existsAsFile() && file.loadFileAsData(bytes))
        return bytes;
    return std::nullopt;
}

// Drops each character outside the list, trims, cuts to 64 characters and trims again, because the
// cut can leave a space at the end. "../My Look!" becomes "My Look".
juce::String LookLibrary::safeFileName(const juce::String& name)
{
    // Letters, digits, spaces and a little punctuation; no separators, no leading dots, no names Windows
    // keeps for devices.
    auto safe =
        name.retainCharacters("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -_()+,&'")
            .trim()
            .substring(0, 64)
            .trim();
    static const juce::StringArray reserved{"CON",  "PRN",  "AUX",  "NUL",  "COM1",
                                            "COM2", "COM3", "COM4", "LPT1", "LPT2"};
    // Compared without case, so "con" becomes "_con".
    if (reserved.contains(safe, true))
        safe = "_" + safe;
    return safe;
}

juce::File LookLibrary::fileFor(const juce::String& name) const
{
    return userFolder.getChildFile(safeFileName(name) + extension);
}

juce::Result LookLibrary::save(const juce::String& name, const juce::MemoryBlock& state, bool replace) const
{
    // Checked first because an empty result would make fileFor name a file that is only the
    // extension.
    if (safeFileName(name).isEmpty())
        return juce::Result::fail("Give the look a name (letters, digits or spaces).");
    if (!userFolder.isDirectory())
    {
        const auto made = userFolder.createDirectory();
        if (made.failed())
            return juce::Result::fail("Couldn't make the looks folder " + userFolder.getFullPathName() +
                                      ": " + made.getErrorMessage());
    }
    const auto file = fileFor(name);
    // Different names can lead to one file, as "A/B" and "AB" do, so the test is on the file and
    // the message shows the name as stored.
    if (file.exists() && !replace)
        return juce::Result::fail("A look called \"" + file.getFileNameWithoutExtension() +
                                  "\" exists already.");
    // Through a temporary file, so a failed write never leaves half a look or loses the old one.
    juce::TemporaryFile temp(file);
    if (!temp.getFile().replaceWithData(state.getData(), state.getSize()) ||
        !temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail("Couldn't write " + file.getFullPathName() +
                                  (userFolder.hasWriteAccess() ? "" : ": the folder is read-only"));
    return juce::Result::ok();
}
