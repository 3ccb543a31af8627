/*
 * Lists the looks that can be chosen, as plain text, as JSON or as a PNG sheet of the factory
 * looks. runLooks gathers the factory looks, the user's looks and the names of built-in pictures
 * and sequences first, and its outputs draw on those lists. --sheet is tested before --json, so
 * with both given the sheet is written and no listing is printed. For the sheet, contactSheet
 * loads each factory look into a processor of its own and draws the grid from the mask snapshot.
 */
#include "Commands.h"

#include "core/LookLibrary.h"

#include <iostream>
#include <map>

using namespace CommandLine;

namespace
{
// The factory looks' grids side by side, a column per category, each named under its picture.
juce::Image contactSheet(const std::vector<LookLibrary::Look>& looks)
{
    constexpr int tileW = 160, tileH = 120, gap = 14, label = 20, heading = 30;
    juce::StringArray categories;
    std::map<juce::String, int> rows;
    for (const auto& look : looks)
    {
        // The columns keep the order in which categories first turn up in the list; the map beside
        // it sorts by name and serves only for counting.
        categories.addIfNotAlreadyThere(look.category);
        ++rows[look.category];
    }
    int most = 0;
    for (const auto& [category, count] : rows)
        most = std::max(most, count);
    // A column takes 160 + 14 = 174 pixels and a row 120 + 20 + 14 = 154, so three categories with
    // at most four looks give a sheet of 14 + 3 * 174 = 536 by 30 + 4 * 154 + 14 = 660.
    juce::Image sheet(juce::Image::RGB, gap + categories.size() * (tileW + gap),
                      heading + most * (tileH + label + gap) + gap, true);
    juce::Graphics g(sheet);
    g.fillAll(juce::Colour(0xff1b1e24u));
    std::map<juce::String, int> placed;
    for (const auto& look : looks)
    {
        const auto column = categories.indexOf(look.category);
        // The map starts a new category at zero and the increment happens after the read, so a
        // look gets the next free row of its column even when its category is scattered through
        // the list.
        const auto row = placed[look.category]++;
        const auto x = gap + column * (tileW + gap);
        const auto y = heading + row * (tileH + label + gap);
        if (row == 0)
        {
            g.setColour(juce::Colour(0xffe8eaedu));
            g.setFont(g.getCurrentFont().withHeight(16.0f).boldened());
            g.drawText(look.category.toUpperCase(), x, 6, tileW, heading - 10,
                       juce::Justification::centredLeft);
        }
        // A fresh processor for each look, so no setting of the look before it can show in this
        // picture.
        TessarineProcessor processor;
        const auto bytes = LookLibrary::factoryLook(look.category + "/" + look.name);
        if (!bytes || !processor.restoreState(bytes->getData(), static_cast<int>(bytes->getSize())))
            fail(exitFailure, "the factory look " + look.name + " does not load");
        waitForMask(processor);
        // A snapshot without a grid leaves the tile in the background colour, with the name still
        // drawn under it.
        if (const auto grid = processor.maskSnapshot().grid)
            g.drawImageAt(gridImage(*grid), x, y);
        g.setColour(juce::Colour(0xffb4bac6u));
        g.setFont(13.0f);
        g.drawText(look.name, x, y + tileH + 2, tileW, label - 4, juce::Justification::centredLeft);
    }
    return sheet;
}
} // namespace

int runLooks(const juce::StringArray& args)
{
    const auto options = parseOptions(args, 2, {"--sheet"}, {"--json"});
    const LookLibrary library;
    const auto factory = LookLibrary::factoryLooks();
    const auto user = library.userLooks();
    const auto pictures = LookLibrary::pictureNames();
    const auto sequences = LookLibrary::sequenceNames();

    if (const auto sheet = options.values.find("--sheet"); sheet != options.values.end())
    {
        const auto image = contactSheet(factory);
        writeAtomically(fileArgument(sheet->second),
                        [&](const juce::File& temp) { return writePng(image, temp); });
        return 0;
    }

    if (options.flags.count("--json") != 0)
    {
        juce::Array<juce::var> looks;
        const auto add = [&looks](const LookLibrary::Look& look, const char* source)
        {
            // DynamicObject is reference counted and the var made from it below takes ownership,
            // so there is no delete.
            auto* entry = new juce::DynamicObject();
            entry->setProperty("name", look.name);
            entry->setProperty("category", look.category);
            entry->setProperty("source", source);
            if (look.file != juce::File())
                entry->setProperty("file", look.file.getFullPathName());
            looks.add(juce::var(entry));
        };
        for (const auto& look : factory)
            add(look, "factory");
        for (const auto& look : user)
            add(look, "user");
        auto* root = new juce::DynamicObject();
        root->setProperty("looks", looks);
        const auto list = [](const juce::StringArray& names)
        {
            juce::Array<juce::var> entries;
            for (const auto& name : names)
                entries.add(name);
            return entries;
        };
        root->setProperty("pictures", list(pictures));
        root->setProperty("sequences", list(sequences));
        root->setProperty("userFolder", library.folder().getFullPathName());
        std::cout << juce::JSON::toString(juce::var(root)) << std::endl;
        return 0;
    }

    juce::String category;
    for (const auto& look : factory)
    {
        // A heading is printed where the category changes, so looks of one category must be
        // neighbours to share it. Operands of << are evaluated left to right since C++17, so
        // isEmpty still sees the old value and only the first heading goes without a blank line.
        if (look.category != category)
            std::cout << (category.isEmpty() ? "" : "\n") << (category = look.category) << "\n";
        std::cout << "  " << look.name << "\n";
    }
    std::cout << "\nYour looks (" << library.folder().getFullPathName() << ")\n";
    if (user.empty())
        std::cout << "  none yet\n";
    for (const auto& look : user)
        std::cout << "  " << look.name << "\n";
    const auto listNames = [](const char* heading, const juce::StringArray& names)
    {
        std::cout << heading;
        for (const auto& name : names)
            std::cout << "  " << name << "\n";
    };
    listNames("\nBuilt-in pictures (--image builtin:NAME)\n", pictures);
    listNames("\nBuilt-in sequences (--image builtin:NAME, every frame)\n", sequences);
    std::cout.flush();
    return 0;
}
