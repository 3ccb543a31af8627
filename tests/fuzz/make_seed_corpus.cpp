// Writes the fuzzers' starting points: valid pictures of each format into <dir>/image and real saved states,
// with and without a picture, into <dir>/state. Every seed is checked to be accepted before it is written.
#include "image/PictureDecoder.h"
#include "support/GifEncoder.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <functional>
#include <vector>

using namespace TestSupport;

namespace
{
// Builds named byte blocks in memory, proves them against the decoder and the processor, and
// touches the disk only once all of them have passed. The pictures come first because two of them
// are loaded into processors to make states. The state and fixture builders report failure by
// returning an empty vector, which main turns into exit code 1.
struct Seed
{
    juce::String name;
    juce::MemoryBlock bytes;
};

juce::Image drawn(int width, int height, const std::function<void(juce::Graphics&)>& draw)
{
    // The last argument clears the image, so pixels the callback leaves alone stay fully
    // transparent.
    juce::Image image(juce::Image::ARGB, width, height, true);
    {
        // The inner scope ends the drawing context before the image is returned, so any pending
        // drawing has reached the pixels.
        juce::Graphics g(image);
        draw(g);
    }
    return image;
}

std::vector<Seed> pictures()
{
    const auto checker = [](juce::Graphics& g)
    {
        // Cells of 4 by 4 over 20 by 12 make five columns and three rows, alternating opaque and
        // fully transparent, so the PNG really uses its alpha channel.
        g.fillCheckerBoard({0.0f, 0.0f, 20.0f, 12.0f}, 4.0f, 4.0f, juce::Colours::orange,
                           juce::Colours::transparentBlack);
    };
    const auto gradient = [](juce::Graphics& g)
    {
        g.setGradientFill({juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue, 24.0f, 16.0f, false});
        g.fillAll();
    };
    const auto ellipse = [](juce::Graphics& g)
    {
        g.fillAll(juce::Colours::darkgreen);
        g.setColour(juce::Colours::white);
        g.fillEllipse(3.0f, 2.0f, 10.0f, 8.0f);
    };
    const auto dot = drawn(1, 1, [](juce::Graphics& g) { g.fillAll(juce::Colours::red); });
    // The order matters: states() picks entries 0 and 4 by index, so a new picture belongs at the
    // end.
    return {{"half.png", upperHalfWhitePng(32, 24)},
            {"alpha.png", makePicture(20, 12, checker, false, true)},
            {"gradient.jpg", makePicture(24, 16, gradient, true)},
            {"grey.jpg", makePicture(
                             8, 8, [](juce::Graphics& g) { g.fillAll(juce::Colours::grey); }, true)},
            {"ellipse.gif", TestGif::encode(drawn(16, 12, ellipse))},
            {"dot.gif", TestGif::encode(dot)}};
}

// The checks compare these bytes directly, so they rely on equal settings saving to equal bytes.
juce::MemoryBlock stateOf(TessarineProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    return state;
}

std::vector<Seed> states(const std::vector<Seed>& images)
{
    std::vector<Seed> seeds;
    {
        TessarineProcessor processor;
        seeds.push_back({"default.state", stateOf(processor)});
    }
    {
        TessarineProcessor processor;
        // These are plain values, not normalised ones: 4 and 6 lie beyond the range 0 to 1.
        setParameter(processor, "treatment", 4.0f);
        setParameter(processor, "distortion", 6.0f);
        setParameter(processor, "mask_mode", 1.0f);
        setParameter(processor, "fx_reverb_on", 1.0f);
        setParameter(processor, "fx_delay_sync", 1.0f);
        seeds.push_back({"settings.state", stateOf(processor)});
    }
    for (const auto& picture : {images[0], images[4]}) // a PNG and a GIF
    {
        TessarineProcessor processor;
        setParameter(processor, "treatment", 2.0f);
        setParameter(processor, "dist_seed", 42.0f);
        // An empty message means the picture was accepted. A refusal drops the states already
        // built too, so no partial set is returned.
        if (processor.loadPicture(picture.bytes, picture.name).isNotEmpty())
        {
            std::fprintf(stderr, "seed picture %s was refused\n", picture.name.toRawUTF8());
            return {};
        }
        // "half.png" becomes "half.state". A stem must not be "default" or "settings", or one seed
        // would overwrite the other on disk.
        const auto stem = picture.name.upToLastOccurrenceOf(".", false, false);
        seeds.push_back({stem + ".state", stateOf(processor)});
    }
    return seeds;
}

// Past findings, kept as test fixtures. They are not states the plug-in writes, so they need not restore to
// themselves, only to a state that does.
std::vector<Seed> findings()
{
    std::vector<Seed> seeds;
    const juce::File folder(TESSARINE_STATE_FIXTURES);
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, "*.bin"))
    {
        // The name keeps its .bin ending, so a fixture cannot replace one of the generated .state
        // files.
        Seed seed{file.getFileName(), {}};
        TessarineProcessor processor;
        if (!file.loadFileAsData(seed.bytes))
            return {};
        // The first restore may change what the fixture says, so its own bytes are not compared.
        // What the processor then saves is restored once more and must come back byte for byte.
        processor.setStateInformation(seed.bytes.getData(), static_cast<int>(seed.bytes.getSize()));
        const auto restored = stateOf(processor);
        processor.setStateInformation(restored.getData(), static_cast<int>(restored.getSize()));
        if (stateOf(processor) != restored)
        {
            std::fprintf(stderr, "finding %s still breaks the state invariant\n", seed.name.toRawUTF8());
            return {};
        }
        // The fixture's original bytes go into the corpus, not the tidied state saved from them.
        seeds.push_back(std::move(seed));
    }
    return seeds;
}

// An empty list counts as failure. Files of the same name are replaced, other files in the folder
// stay, and those written before a failure are not removed.
bool write(const juce::File& folder, const std::vector<Seed>& seeds)
{
    if (seeds.empty() || !folder.createDirectory())
        return false;
    for (const auto& seed : seeds)
        if (!folder.getChildFile(seed.name).replaceWithData(seed.bytes.getData(), seed.bytes.getSize()))
            return false;
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    // Declared before any image or processor, so JUCE is running before they are made and shuts
    // down after they are gone.
    const juce::ScopedJuceInitialiser_GUI initialiser;
    // A relative argument is resolved against the working directory; an absolute path is taken as
    // it is.
    const juce::File root = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);

    const auto images = pictures();
    for (const auto& picture : images)
        if (!ImageEngine::decodePicture(picture.bytes.getData(), picture.bytes.getSize()).isValid())
        {
            std::fprintf(stderr, "seed picture %s does not decode\n", picture.name.toRawUTF8());
            return 1;
        }

    const auto saved = states(images);
    if (saved.empty())
        return 1;
    for (const auto& state : saved)
    {
        // A seed is only useful if it gets past the checks: it must restore and save back unchanged.
        TessarineProcessor processor;
        processor.setStateInformation(state.bytes.getData(), static_cast<int>(state.bytes.getSize()));
        if (stateOf(processor) != state.bytes)
        {
            std::fprintf(stderr, "seed state %s does not restore to itself\n", state.name.toRawUTF8());
            return 1;
        }
    }

    const auto found = findings();
    if (found.empty())
    {
        std::fprintf(stderr, "no past findings in %s\n", TESSARINE_STATE_FIXTURES);
        return 1;
    }
    auto allStates = saved;
    // The findings are copied, not moved, because their count is still needed for the summary.
    // With three fixtures it reports 6 pictures and 7 states, 3 of them past findings.
    allStates.insert(allStates.end(), found.begin(), found.end());

    if (!write(root.getChildFile("image"), images) || !write(root.getChildFile("state"), allStates))
    {
        std::fprintf(stderr, "could not write the corpus into %s\n", root.getFullPathName().toRawUTF8());
        return 1;
    }
    std::printf("%zu pictures and %zu states (%zu of them past findings) in %s\n", images.size(),
                allStates.size(), found.size(), root.getFullPathName().toRawUTF8());
    return 0;
}
