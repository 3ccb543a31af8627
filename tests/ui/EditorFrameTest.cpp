// The editor frame: size rules, scaling of the design surface, the side column and the about overlay.
#include "support/ImageComparison.h"
#include "support/TestSupport.h"
#include "UiTestSupport.h"
#include "ui/PaintToolRow.h"
#include "ui/SequenceRow.h"
#include "ui/TessarineEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
class EditorFrameTest : public ::testing::Test
{
protected:
    TessarineProcessor processor{createTessarineEditor};
};

struct SizeCase
{
    std::optional<int> displayHeight;
    int width;
    int height;
};

TEST_F(EditorFrameTest, InitialSizeFollowsTheMainDisplay)
{
    const SizeCase cases[] = {
        {std::nullopt, 1120, 830}, {730, 850, 630},   {515, 560, 415}, {300, 560, 415},
        {930, 1120, 830},          {2160, 1120, 830}, {830, 985, 730},
    };
    for (const auto& c : cases)
    {
        const auto size = TessarineEditor::initialSize(c.displayHeight);
        EXPECT_EQ(size, juce::Point<int>(c.width, c.height)) << c.displayHeight.value_or(-1);
    }
}

struct LargestCase
{
    std::optional<juce::Rectangle<int>> userArea;
    int width;
    int height;
};

TEST_F(EditorFrameTest, LargestSizeStaysOnTheDisplay)
{
    const LargestCase cases[] = {
        {std::nullopt, 1680, 1245}, // no display known: one and a half times the design
        {juce::Rectangle<int>(0, 0, 3840, 2160), 1680, 1245}, // room to spare
        {juce::Rectangle<int>(0, 0, 1600, 1200), 1484, 1100}, // the height leaves 100 px for a frame
        {juce::Rectangle<int>(0, 28, 1920, 1052), 1285, 952},
        {juce::Rectangle<int>(0, 0, 1200, 1900), 1180, 874}, // a portrait display: the width decides
        {juce::Rectangle<int>(0, 0, 800, 500), 560, 415},    // never below half the design
    };
    for (const auto& c : cases)
    {
        const auto size = TessarineEditor::maximumSize(c.userArea);
        EXPECT_EQ(size, juce::Point<int>(c.width, c.height))
            << (c.userArea ? c.userArea->toString() : juce::String("none"));
        // The largest size is also never smaller than the one a window opens at.
        const auto opening = TessarineEditor::initialSize(
            c.userArea ? std::optional<int>(c.userArea->getHeight()) : std::nullopt);
        EXPECT_LE(opening.y, size.y);
    }
}

TEST_F(EditorFrameTest, SideColumnSharesItsHeightWithTheEqPanelAtOnePointSixUnits)
{
    const auto rects = TessarineEditor::layoutSideColumn({1.0f, 1.0f, 1.0f, 1.6f});
    const std::vector<juce::Rectangle<int>> expected{
        {735, 98, 371, 150}, {735, 258, 371, 150}, {735, 418, 371, 150}, {735, 578, 371, 238}};
    EXPECT_EQ(rects, expected);
}

struct ScaleCase
{
    int width;
    int height;
    float scale;
    float offsetX;
    float offsetY;
};

TEST_F(EditorFrameTest, ContentIsScaledAsOnePictureAndCentred)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    auto& frame = dynamic_cast<TessarineEditor&>(*editor);
    const ScaleCase cases[] = {
        {1120, 830, 1.0f, 0.0f, 0.0f},   {560, 415, 0.5f, 0.0f, 0.0f},    {1680, 1245, 1.5f, 0.0f, 0.0f},
        {1400, 830, 1.0f, 140.0f, 0.0f}, {1120, 1000, 1.0f, 0.0f, 85.0f},
    };
    for (const auto& c : cases)
    {
        frame.setBounds(0, 0, c.width, c.height);
        const auto t = frame.getContent().getTransform();
        EXPECT_FLOAT_EQ(t.mat00, c.scale) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(t.mat11, c.scale);
        EXPECT_FLOAT_EQ(t.mat02, c.offsetX);
        EXPECT_FLOAT_EQ(t.mat12, c.offsetY);
        EXPECT_EQ(frame.getContent().getBounds(), juce::Rectangle<int>(0, 0, 1120, 830));
    }
}

TEST_F(EditorFrameTest, PanelsStandInTheirDesignRectangles)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    auto& frame = dynamic_cast<TessarineEditor&>(*editor);
    frame.setBounds(0, 0, 560, 415); // the design rectangles do not depend on the window
    auto& content = frame.getContent();
    // Children in stacking order: header, image, modes, visualiser, the side column, the about overlay.
    const std::vector<juce::Rectangle<int>> expected{
        {14, 14, 1092, 74},   {14, 98, 711, 328},   {14, 436, 711, 196},
        {14, 642, 711, 174},  {735, 98, 371, 150},  {735, 258, 371, 150},
        {735, 418, 371, 150}, {735, 578, 371, 238}, {0, 0, 1120, 830}};
    ASSERT_EQ(content.getNumChildComponents(), static_cast<int>(expected.size()));
    for (int i = 0; i < content.getNumChildComponents(); ++i)
        EXPECT_EQ(content.getChildComponent(i)->getBounds(), expected[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(content.getChildComponent(8), &frame.getAboutPanel());
    EXPECT_FALSE(frame.getAboutPanel().isVisible());
}

struct ConstrainCase
{
    int askedWidth;
    int askedHeight;
    int width;
    int height;
};

TEST_F(EditorFrameTest, TheConstrainerKeepsTheAspectRatioAndLimits)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE(constrainer, nullptr);
    EXPECT_DOUBLE_EQ(constrainer->getFixedAspectRatio(), 1120.0 / 830.0);
    EXPECT_TRUE(editor->isResizable());
    // Off screen the limits are the design's; on a display they shrink to it (the host tests show that).
    const ConstrainCase cases[] = {
        {560, 415, 560, 415},
        {1680, 1245, 1680, 1245},
        {200, 100, 560, 415},
        {4000, 3000, 1680, 1245},
    };
    for (const auto& c : cases)
    {
        juce::Rectangle<int> bounds(c.askedWidth, c.askedHeight);
        constrainer->checkBounds(bounds, editor->getBounds(), {0, 0, 1 << 16, 1 << 16}, false, false, true,
                                 true);
        EXPECT_EQ(bounds.getWidth(), c.width) << c.askedWidth << "x" << c.askedHeight;
        EXPECT_EQ(bounds.getHeight(), c.height);
    }
    // Off the ratio: the answer keeps the ratio.
    juce::Rectangle<int> bounds(1000, 900);
    constrainer->checkBounds(bounds, editor->getBounds(), {0, 0, 1 << 16, 1 << 16}, false, false, true, true);
    EXPECT_NEAR(static_cast<double>(bounds.getWidth()) / bounds.getHeight(), 1120.0 / 830.0, 0.01);
}

TEST_F(EditorFrameTest, TheLogoOpensTheAboutOverlayAndEscapeOrAClickOutsideTheCardCloseIt)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    auto& frame = dynamic_cast<TessarineEditor&>(*editor);
    auto& about = frame.getAboutPanel();
    auto& logoHit = frame.getHeaderBar().logoHit;
    const auto open = [&]
    {
        const juce::MouseEvent press(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f}, {},
                                     1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &logoHit, &logoHit,
                                     juce::Time::getCurrentTime(), {5.0f, 5.0f}, juce::Time::getCurrentTime(),
                                     1, false);
        logoHit.mouseDown(press);
    };
    const auto click = [&](juce::Point<float> at)
    {
        const juce::MouseEvent press(juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0.0f,
                                     0.0f, 0.0f, 0.0f, &about, &about, juce::Time::getCurrentTime(), at,
                                     juce::Time::getCurrentTime(), 1, false);
        about.mouseDown(press);
    };

    open();
    ASSERT_TRUE(about.isVisible());
    EXPECT_EQ(frame.getContent().getChildComponent(frame.getContent().getNumChildComponents() - 1), &about);

    EXPECT_FALSE(
        about.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE(about.keyPressed(juce::KeyPress('a')));
    EXPECT_TRUE(about.isVisible());
    EXPECT_TRUE(about.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(about.isVisible());

    open();
    click(about.getCard().getCentre().toFloat());
    EXPECT_TRUE(about.isVisible()) << "a click on the card keeps the overlay";
    click({10.0f, 10.0f});
    EXPECT_FALSE(about.isVisible());

    open();
    ASSERT_TRUE(about.isVisible());
    about.closeButton.onClick();
    EXPECT_FALSE(about.isVisible());
}
} // namespace

// Every knob and slider shows its value in a bubble that belongs to the editor, never in a window of its own.
TEST_F(EditorFrameTest, ValuesShowInsideTheEditorWhereTheHandIs)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    auto& frame = dynamic_cast<TessarineEditor&>(*editor);
    std::vector<juce::Slider*> sliders;
    std::function<void(juce::Component&)> collect = [&](juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            // Rows that show only in some modes (the paint tools, a sequence's controls) are not laid out
            // until then: they have no size to drag in.
            if (dynamic_cast<PaintToolRow*>(child) != nullptr || dynamic_cast<SequenceRow*>(child) != nullptr)
                continue;
            if (auto* slider = dynamic_cast<juce::Slider*>(child))
                sliders.push_back(slider);
            collect(*child);
        }
    };
    collect(frame.getContent());
    // IN, OUT, the MODES knobs shown, 3 x 3 effect knobs, the EQ's three and the image panel's three sliders.
    ASSERT_GE(sliders.size(), 20u);
    for (auto* slider : sliders)
    {
        const auto centre = slider->getLocalBounds().getCentre().toFloat();
        slider->mouseDown(UiTestSupport::mouseAt(*slider, centre));
        auto* bubble = slider->getCurrentPopupDisplay();
        ASSERT_NE(bubble, nullptr) << slider->getName() << " shows no value";
        EXPECT_FALSE(bubble->isOnDesktop());
        EXPECT_EQ(bubble->getParentComponent(), &frame.getContent());
        slider->mouseUp(UiTestSupport::mouseAt(*slider, centre));
    }
}

TEST_F(EditorFrameTest, OneClockRefreshesEveryDisplayAndEachSpectrumIsAnalysedOnceForAll)
{
    TestSupport::setParameter(processor, "view", 1.0f); // the visualiser's spectra: input and output
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    auto& frame = dynamic_cast<TessarineEditor&>(*editor);
    std::function<int(juce::Component&)> timers = [&timers](juce::Component& parent)
    {
        auto count = dynamic_cast<juce::Timer*>(&parent) != nullptr ? 1 : 0;
        for (auto* child : parent.getChildren())
            count += timers(*child);
        return count;
    };
    EXPECT_EQ(timers(frame.getContent()), 0) << "a display runs a timer of its own";
    EXPECT_TRUE(frame.isTimerRunning());

    EqPanel* eq = nullptr;
    for (const auto& panel : frame.getSidePanels())
        if (auto* candidate = dynamic_cast<EqPanel*>(panel.get()))
            eq = candidate;
    ASSERT_NE(eq, nullptr);

    TestSupport::prepare(processor, 48000.0);
    TestSupport::process(processor, TestSupport::makeSine(2, 24000, 1000.0, 48000.0, 0.5f), {512});
    // Input and output, on the first frame and then every framesPerAnalysis frames.
    for (int n = 1; n <= 3 * LiveSpectra::framesPerAnalysis; ++n)
    {
        frame.getFrameClock().tick();
        EXPECT_EQ(frame.getLiveSpectra().getAnalysisCount(),
                  2 * (1 + (n - 1) / LiveSpectra::framesPerAnalysis))
            << "frame " << n;
        // The visualiser redraws on the frames that analyse, so it never shows an older spectrum.
        EXPECT_EQ(eq->display.getOutputBands(), frame.getVisualiserPanel().getOutputBands()) << "frame " << n;
    }
    // The EQ graph and the visualiser draw the same analysis of the output, and it heard the sine.
    EXPECT_EQ(eq->display.getOutputBands(), frame.getVisualiserPanel().getOutputBands());
    const auto& bands = eq->display.getOutputBands();
    EXPECT_GT(*std::max_element(bands.begin(), bands.end()), -20.0f);

    // No window, so no display refreshes: the timer stands in and runs the frames itself, at the frame rate.
    const auto analysesBefore = frame.getLiveSpectra().getAnalysisCount();
    for (int n = 0; n < LiveSpectra::framesPerAnalysis; ++n)
        frame.timerCallback();
    EXPECT_EQ(frame.getLiveSpectra().getAnalysisCount(), analysesBefore + 2);
    EXPECT_EQ(frame.getTimerInterval(), FrameClock::frameMilliseconds);
}

namespace
{
std::vector<const BackdropPanel*> backdropPanels(const juce::Component& parent)
{
    std::vector<const BackdropPanel*> panels;
    for (const auto* child : parent.getChildren())
    {
        if (const auto* panel = dynamic_cast<const BackdropPanel*>(child))
            panels.push_back(panel);
        const auto inner = backdropPanels(*child);
        panels.insert(panels.end(), inner.begin(), inner.end());
    }
    return panels;
}
} // namespace

// Panel backgrounds and knob bodies are drawn once per size and scale and then copied; what they show still
// follows the picture, the visualiser's view and the window size, exactly as a freshly opened editor draws
// it.
TEST_F(EditorFrameTest, StaticLayersAreDrawnOncePerSizeAndFollowWhatTheyShow)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    auto& frame = dynamic_cast<TessarineEditor&>(*editor);
    const auto panels = backdropPanels(frame.getContent());
    ASSERT_EQ(panels.size(), 9u); // header, image, modes, visualiser, three effects, EQ panel and its graph

    const auto& look = dynamic_cast<const DarkLookAndFeel&>(frame.getLookAndFeel());
    for (const auto scale : {2.0f, 2.0f, 1.0f, 1.0f}) // ends at the scale compared below
        (void)frame.createComponentSnapshot(frame.getLocalBounds(), true, scale);
    EXPECT_EQ(frame.getBackdrop().getRenderCount(), 2) << "drawn again without a new size or scale";
    for (const auto* panel : panels)
        EXPECT_EQ(panel->getBackdrop().getRenderCount(), 0) << "a panel drew its own backdrop in the window";
    // IN, OUT, four MODES knobs, the effects' and the EQ's knobs come in a handful of sizes.
    EXPECT_LE(look.getKnobBodyCount(), 6u);
    EXPECT_GE(look.getKnobBodyCount(), 2u);

    // Change what the cached layers show, one thing at a time, and compare with an editor opened on that
    // state.
    const auto matchesAFreshEditor = [&](const juce::String& change)
    {
        frame.getFrameClock().tick();
        std::unique_ptr<juce::AudioProcessorEditor> fresh(processor.createEditor());
        dynamic_cast<TessarineEditor&>(*fresh).getFrameClock().tick();
        for (const auto& size : {juce::Point<int>(1120, 830), juce::Point<int>(985, 730)})
        {
            frame.setSize(size.x, size.y);
            fresh->setSize(size.x, size.y);
            EXPECT_TRUE(TestImages::samePixels(frame.createComponentSnapshot(frame.getLocalBounds()),
                                               fresh->createComponentSnapshot(fresh->getLocalBounds())))
                << change << " at " << size.x << "x" << size.y;
        }
        frame.setSize(1120, 830);
    };
    TestSupport::setParameter(processor, "view", 2.0f); // the spectrogram: frequency labels up the side
    matchesAFreshEditor("the spectrogram view");
    // Back to the EQ curve (the spectrogram's scroll depends on how many frames an editor has seen).
    TestSupport::setParameter(processor, "view", 0.0f);
    ASSERT_EQ(processor.loadPicture(TestSupport::upperHalfWhitePng(), "half.png"), juce::String());
    ASSERT_TRUE(processor.waitForMask(5000));
    matchesAFreshEditor("a picture in the EQ curve view");
}

// An LV2 host resizes the plug-in's window as it likes (jalv.qt5 opened 1066 x 800): the editor fills it and
// shows the whole design scaled in, with bars. Other hosts ask the editor first, and it keeps its own sizes.
TEST(EditorHostWindowTest, AnLv2HostsWindowOfAnySizeShowsTheWholeDesign)
{
    using Type = juce::AudioProcessor::WrapperType;
    struct Case
    {
        Type type;
        int width, height;
        bool fills;
    };
    const Case cases[] = {{Type::wrapperType_LV2, 1066, 800, true},
                          {Type::wrapperType_LV2, 1400, 700, true},
                          {Type::wrapperType_LV2, 700, 900, true},
                          {Type::wrapperType_LV2, 1600, 1200, true},
                          {Type::wrapperType_Standalone, 1066, 800, false}};
    for (const auto& c : cases)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin(c.type);
        TessarineProcessor processor{createTessarineEditor};
        juce::AudioProcessor::setTypeOfNextNewPlugin(Type::wrapperType_Undefined);
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
        auto& frame = dynamic_cast<TessarineEditor&>(*editor);
        juce::Component window;
        window.setSize(1120, 830);
        window.addAndMakeVisible(frame);
        frame.setBounds(0, 0, 1120, 830);

        window.setSize(c.width, c.height);
        const auto label = juce::String(c.width) + "x" + juce::String(c.height);
        if (!c.fills)
        {
            EXPECT_EQ(frame.getBounds(), juce::Rectangle<int>(1120, 830)) << label;
            continue;
        }
        EXPECT_EQ(frame.getBounds(), window.getLocalBounds()) << label;
        const auto shown = frame.getLocalArea(&frame.getContent(), frame.getContent().getLocalBounds());
        EXPECT_TRUE(frame.getLocalBounds().contains(shown)) << label << ": " << shown.toString();
        // Scaled to touch one pair of opposite sides, centred between the other.
        EXPECT_TRUE(std::abs(shown.getWidth() - c.width) <= 1 || std::abs(shown.getHeight() - c.height) <= 1)
            << label << ": " << shown.toString();
        EXPECT_NEAR(shown.getCentreX(), c.width / 2, 1) << label;
        EXPECT_NEAR(shown.getCentreY(), c.height / 2, 1) << label;
        window.removeChildComponent(&frame);
    }
}
