#include "LookLibrary.h"

#include "TessarineLooksData.h"

#include <algorithm>

namespace
{
// Embedded files are named "Category_Name.tessarine" (looks) and "name-in-words.png" (pictures).
struct Embedded
{
    juce::String file;
    const char* data;
    int size;
};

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

juce::String pictureName(const juce::String& file)
{
    auto words = juce::StringArray::fromTokens(file.upToLastOccurrenceOf(".", false, false), "-", "");
    for (auto& word : words)
        word = word.substring(0, 1).toUpperCase() + word.substring(1);
    return words.joinIntoString(" ");
}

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
    for (const auto& e : embedded(".png"))
        names.add(pictureName(e.file));
    return names;
}

std::optional<juce::MemoryBlock> LookLibrary::factoryLook(const juce::String& name)
{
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
    for (const auto& e : embedded(".png"))
        if (name.equalsIgnoreCase(pictureName(e.file)) ||
            name.equalsIgnoreCase(e.file.upToLastOccurrenceOf(".", false, false)))
            return bytesOf(e);
    return std::nullopt;
}

juce::File LookLibrary::defaultFolder()
{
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
            if (look.file.loadFileAsData(bytes))
                return bytes;
        }
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(nameOrPath);
    juce::MemoryBlock bytes;
    if (file.existsAsFile() && file.loadFileAsData(bytes))
        return bytes;
    return std::nullopt;
}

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
