#include "image/Distortions.h"
#include "image/GridConversion.h"
#include "image/Treatments.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace TestSupport;

namespace
{
struct StateFixture : ::testing::Test
{
    static void SetUpTestSuite() { ensureJuce(); }

    static juce::MemoryBlock stateOf(TessarineProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation(block);
        return block;
    }

    static void restore(TessarineProcessor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
        ASSERT_TRUE(p.waitForMask(5000));
    }

    static std::vector<float> allValues(TessarineProcessor& p)
    {
        std::vector<float> values;
        for (auto* param : p.getParameters())
            values.push_back(param->getValue());
        return values;
    }
};

TEST_F(StateFixture, RoundTripWithoutPictureRestoresEveryParameter)
{
    TessarineProcessor source;
    setParameter(source, "treatment", 4.0f);
    setParameter(source, "scan_rate", 1.5f);
    setParameter(source, "fx_delay_div", 3.0f);
    setParameter(source, "view", 2.0f);
    setParameter(source, "fx_eq_on", 0.0f);
    const auto saved = stateOf(source);

    TessarineProcessor target;
    restore(target, saved);
    EXPECT_EQ(allValues(target), allValues(source));
    EXPECT_FLOAT_EQ(getParameter(target, "view"), 2.0f);
    EXPECT_TRUE(target.getImageBytes().isEmpty());
    EXPECT_EQ(target.getMaskSnapshot().mask, nullptr);

    const auto tree = juce::ValueTree::readFromData(saved.getData(), saved.getSize());
    EXPECT_EQ(tree.getType().toString(), "TessarineState");
    EXPECT_FALSE(tree.hasProperty("imageName"));
    EXPECT_FALSE(tree.hasProperty("imageData"));
    EXPECT_TRUE(tree.getChildWithName("PARAMETERS").isValid());
}

TEST_F(StateFixture, PictureBytesAndNameSurviveAndRebuildTheSameMask)
{
    const auto picture = makePicture(50, 40,
                                     [](juce::Graphics& g)
                                     {
                                         g.setGradientFill(juce::ColourGradient(
                                             juce::Colours::red, 0, 0, juce::Colours::cyan, 50, 40, false));
                                         g.fillAll();
                                     });
    TessarineProcessor source;
    setParameter(source, "treatment", 5.0f);
    setParameter(source, "poster_levels", 3.0f);
    ASSERT_EQ(source.decodeImage(picture, "sunset.png"), "");
    ASSERT_TRUE(source.waitForMask(5000));
    const auto saved = stateOf(source);
    EXPECT_EQ(stateOf(source), saved) << "saving twice must give the same bytes";

    TessarineProcessor target;
    restore(target, saved);
    EXPECT_EQ(target.getImageBytes(), picture);
    EXPECT_EQ(target.getImageName(), "sunset.png");

    ImageEngine::Settings settings;
    settings.treatment = 5;
    settings.poster_levels = 3.0f;
    const auto grid =
        ImageEngine::makeGrid(juce::ImageFileFormat::loadFrom(picture.getData(), picture.getSize()));
    const auto expected = ImageEngine::makeMask(
        ImageEngine::applyDistortion(ImageEngine::applyTreatment(grid, settings), settings));
    const auto mask = target.getMaskSnapshot().mask;
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->left, expected.left);
    EXPECT_EQ(mask->right, expected.right);
}

TEST_F(StateFixture, ForeignOrBrokenStatesChangeNothing)
{
    TessarineProcessor processor;
    setParameter(processor, "depth", 0.4f);
    ASSERT_EQ(processor.decodeImage(upperHalfWhitePng(), "keep.png"), "");
    ASSERT_TRUE(processor.waitForMask(5000));
    const auto before = stateOf(processor);

    juce::ValueTree wrongCase("tessarineState");
    juce::ValueTree params("PARAMETERS");
    juce::ValueTree depth("PARAM");
    depth.setProperty("id", "depth", nullptr);
    depth.setProperty("value", 0.9f, nullptr);
    params.appendChild(depth, nullptr);
    wrongCase.appendChild(params.createCopy(), nullptr);
    juce::MemoryOutputStream wrongCaseBytes;
    wrongCase.writeToStream(wrongCaseBytes);

    juce::ValueTree nanState("TessarineState");
    juce::ValueTree nanParams = params.createCopy();
    nanParams.getChild(0).setProperty("value", std::numeric_limits<double>::quiet_NaN(), nullptr);
    nanState.appendChild(nanParams, nullptr);
    juce::MemoryOutputStream nanBytes;
    nanState.writeToStream(nanBytes);

    auto truncated = before;
    truncated.setSize(before.getSize() / 2);
    const juce::MemoryBlock garbage("not a state at all", 18);

    for (const auto& bytes : {wrongCaseBytes.getMemoryBlock(), nanBytes.getMemoryBlock(), truncated, garbage})
    {
        processor.setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));
        EXPECT_EQ(stateOf(processor), before) << bytes.getSize();
    }
    processor.setStateInformation(nullptr, 0);
    EXPECT_EQ(stateOf(processor), before);
}

TEST_F(StateFixture, PartialStatesKeepWhatTheyDoNotCarry)
{
    TessarineProcessor processor;
    ASSERT_EQ(processor.decodeImage(upperHalfWhitePng(), "kept.png"), "");
    setParameter(processor, "mix", 0.3f);

    // A state without picture keeps the loaded one; one without parameters keeps the parameters.
    TessarineProcessor other;
    setParameter(other, "mix", 0.7f);
    restore(processor, stateOf(other));
    EXPECT_EQ(processor.getImageName(), "kept.png");
    EXPECT_NEAR(getParameter(processor, "mix"), 0.7f, 1e-6f);

    juce::ValueTree pictureOnly("TessarineState");
    pictureOnly.setProperty("imageName", "red.png", nullptr);
    pictureOnly.setProperty(
        "imageData", makePicture(4, 4, [](juce::Graphics& g) { g.fillAll(juce::Colours::red); }), nullptr);
    juce::MemoryOutputStream pictureOnlyBytes;
    pictureOnly.writeToStream(pictureOnlyBytes);
    restore(processor, pictureOnlyBytes.getMemoryBlock());
    EXPECT_EQ(processor.getImageName(), "red.png");
    EXPECT_NEAR(getParameter(processor, "mix"), 0.7f, 1e-6f);

    // Picture data stored as text is not a picture.
    juce::ValueTree textPicture("TessarineState");
    textPicture.setProperty("imageName", "text.png", nullptr);
    textPicture.setProperty("imageData", "iVBORw0KGgo=", nullptr);
    juce::MemoryOutputStream textBytes;
    textPicture.writeToStream(textBytes);
    restore(processor, textBytes.getMemoryBlock());
    EXPECT_EQ(processor.getImageName(), "red.png");
}
} // namespace
