#include "TessarineEditor.h"

#include "Palette.h"
#include "UiResources.h"
#include "core/EditorConnection.h"

#include <functional>

namespace
{
const juce::Rectangle<int> sideColumn{735, 98, 371, 718};
constexpr float eqPanelUnits = 1.6f;
constexpr int valueBubbleMs = 2000; // how long a hovered value stays up
// While refreshes arrive, the timer only checks this often that they still do.
constexpr int refreshWatchMs = 250;
} // namespace

TessarineEditor::TessarineEditor(EditorConnection& owner)
    : AudioProcessorEditor(owner.audioProcessor()), tapReader(owner.editorFeed()), spectra(owner),
      imagePanel(owner), manipulationPanel(owner), visualiserPanel(owner, spectra),
      headerBar(owner, UiResources::getInstance()->picture("tessarine_logo_png"))
{
    setLookAndFeel(&darkLookAndFeel);
    // The cached background covers every pixel, so nothing behind the editor needs drawing first.
    setOpaque(true);

    for (const auto& description : EffectPanel::standardPanels())
        sidePanels.push_back(std::make_unique<EffectPanel>(owner, description));
    auto& eq =
        *static_cast<EqPanel*>(sidePanels.emplace_back(std::make_unique<EqPanel>(owner, spectra)).get());
    eqPanel = &eq;

    // One clock for every moving display. The meters and the scan line move every frame. The spectra the
    // displays share are analysed once on every framesPerAnalysis-th frame, starting with the first, and the
    // visualiser, whose curves and spectra are its whole picture, redraws on those frames. The EQ display
    // looks every frame, as its nodes follow automation.
    frameClock.add([this] { spectra.nextFrame(); });
    frameClock.add([this] { headerBar.timerCallback(); });
    frameClock.add([this] { imagePanel.timerCallback(); });
    frameClock.add([this] { visualiserPanel.timerCallback(); }, LiveSpectra::framesPerAnalysis);
    frameClock.add([&eq] { eq.display.timerCallback(); });
    frameClock.add([&eq] { eq.timerCallback(); }, 2);
    frameClock.add([this] { followPointer(); }, 4);
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_LV2)
    {
        frameClock.add([this] { fillEmbeddingWindow(); }, 15);
        addMouseListener(this, true);
    }
    startTimer(FrameClock::frameMilliseconds);

    addAndMakeVisible(content);
    for (auto* panel : std::initializer_list<juce::Component*>{&headerBar, &imagePanel, &manipulationPanel,
                                                               &visualiserPanel})
        content.addAndMakeVisible(panel);
    for (auto& panel : sidePanels)
        content.addAndMakeVisible(*panel);

    // Values show beside the hand in a bubble inside the editor: JUCE's default is a separate desktop window,
    // which some hosts and X11 without a compositor draw as a black box.
    std::function<void(juce::Component&)> showValuesInside =
        [this, &showValuesInside](juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* slider = dynamic_cast<juce::Slider*>(child))
                slider->setPopupDisplayEnabled(true, true, &content, valueBubbleMs);
            showValuesInside(*child);
        }
    };
    showValuesInside(content);

    // The panels' unchanging looks go into the window's one cached background.
    std::function<void(juce::Component&)> ownBackdrops = [this, &ownBackdrops](juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* panel = dynamic_cast<BackdropPanel*>(child))
                panel->setBackdropOwner(
                    [this]
                    {
                        backdrop.invalidate();
                        repaint();
                    });
            ownBackdrops(*child);
        }
    };
    ownBackdrops(content);

    aboutPanel = std::make_unique<AboutPanel>(
        UiResources::getInstance()->picture("tessarine_logo_png"),
        juce::AudioProcessor::getWrapperTypeDescription(owner.audioProcessor().wrapperType));
    content.addChildComponent(*aboutPanel);

    headerBar.logoHit.onClick = [this]
    {
        aboutPanel->setVisible(true);
        aboutPanel->toFront(true);
        // Escape closes it; focus only exists for a window on screen (not for an off-screen snapshot).
        if (aboutPanel->isShowing())
            aboutPanel->grabKeyboardFocus();
    };

    // Off screen (a snapshot), the limits do not depend on the machine; on screen, parentHierarchyChanged
    // fits them to the display.
    const auto largest = maximumSize(std::nullopt);
    setResizable(true, true);
    getConstrainer()->setFixedAspectRatio(static_cast<double>(designWidth) / designHeight);
    setResizeLimits(designWidth / 2, designHeight / 2, largest.x, largest.y);

    std::optional<int> displayHeight;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        displayHeight = display->userArea.getHeight();
    openingSize = initialSize(displayHeight);
    setSize(openingSize.x, openingSize.y);
}

TessarineEditor::~TessarineEditor()
{
    stopTimer();
    setLookAndFeel(nullptr);
}

// Frames on the display's refreshes add no wake-ups of their own, and their repaints go out in the same pass.
void TessarineEditor::displayRefreshed()
{
    lastDisplayRefresh = juce::Time::getMillisecondCounterHiRes();
    if (getTimerInterval() != refreshWatchMs)
        startTimer(refreshWatchMs);
    frameClock.displayRefreshed(lastDisplayRefresh);
}

// A hidden window, or a display that reports no refreshes: the timer runs the frames.
void TessarineEditor::timerCallback()
{
    if (juce::Time::getMillisecondCounterHiRes() - lastDisplayRefresh < refreshWatchMs)
        return;
    if (getTimerInterval() != FrameClock::frameMilliseconds)
        startTimer(FrameClock::frameMilliseconds);
    frameClock.tick();
}

juce::Point<int> TessarineEditor::initialSize(std::optional<int> mainDisplayHeight)
{
    auto f = 1.0f;
    if (mainDisplayHeight)
        f = juce::jlimit(0.5f, 1.0f, (static_cast<float>(*mainDisplayHeight) - 100.0f) / 830.0f);
    return {juce::roundToInt(designWidth * f), juce::roundToInt(designHeight * f)};
}

// A window larger than the display only runs off it: the limit leaves room for a host's or the Standalone's
// frame, as the initial size does, and never goes below half the design.
juce::Point<int> TessarineEditor::maximumSize(std::optional<juce::Rectangle<int>> userArea)
{
    auto f = 1.5f;
    if (userArea)
        f = juce::jlimit(0.5f, 1.5f,
                         std::min((static_cast<float>(userArea->getHeight()) - 100.0f) / designHeight,
                                  (static_cast<float>(userArea->getWidth()) - 20.0f) / designWidth));
    return {juce::roundToInt(designWidth * f), juce::roundToInt(designHeight * f)};
}

std::vector<juce::Rectangle<int>> TessarineEditor::layoutSideColumn(const std::vector<float>& units)
{
    std::vector<juce::Rectangle<int>> result;
    const auto n = static_cast<int>(units.size());
    if (n == 0)
        return result;
    const auto unit = static_cast<float>(sideColumn.getHeight() - 10 * (n - 1)) /
                      (static_cast<float>(n - 1) + eqPanelUnits);
    auto y = sideColumn.getY();
    auto r = sideColumn.getHeight();
    for (int i = 0; i < n; ++i)
    {
        const auto m = i == n - 1 ? r : std::min(juce::roundToInt(units[static_cast<size_t>(i)] * unit), r);
        result.emplace_back(sideColumn.getX(), y, sideColumn.getWidth(), m);
        y += m;
        r -= m;
        const auto gap = std::min(r, 10);
        y += gap;
        r -= gap;
    }
    return result;
}

void TessarineEditor::paint(juce::Graphics& g)
{
    backdrop.draw(g, getLocalBounds(),
                  [this](juce::Graphics& layer)
                  {
                      layer.setGradientFill(juce::ColourGradient::vertical(
                          Palette::background.brighter(0.18f), 0.0f, Palette::background.darker(0.15f),
                          static_cast<float>(getHeight())));
                      layer.fillAll();
                      layer.addTransform(content.getTransform());
                      paintPanelBackdrops(layer, content);
                  });
}

// Every visible panel's unchanging look, where the panel stands, under everything the panels draw themselves.
void TessarineEditor::paintPanelBackdrops(juce::Graphics& g, const juce::Component& parent)
{
    for (const auto* child : parent.getChildren())
    {
        if (!child->isVisible())
            continue;
        const juce::Graphics::ScopedSaveState state(g);
        g.setOrigin(child->getPosition());
        g.reduceClipRegion(child->getLocalBounds());
        if (const auto* panel = dynamic_cast<const BackdropPanel*>(child))
            panel->paintBackdrop(g);
        paintPanelBackdrops(g, *child);
    }
}

void TessarineEditor::resized()
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const auto s = std::min(h / designHeight, w / designWidth);
    content.setBounds(0, 0, designWidth, designHeight);
    content.setTransform(juce::AffineTransform::scale(s).translated((w - designWidth * s) / 2.0f,
                                                                    (h - designHeight * s) / 2.0f));

    aboutPanel->setBounds(0, 0, designWidth, designHeight);
    headerBar.setBounds(14, 14, 1092, 74);
    imagePanel.setBounds(14, 98, 711, 328);
    manipulationPanel.setBounds(14, 436, 711, 196);
    visualiserPanel.setBounds(14, 642, 711, 174);

    std::vector<float> units;
    for (const auto& panel : sidePanels)
        units.push_back(panel.get() == eqPanel ? eqPanelUnits : 1.0f);
    const auto rectangles = layoutSideColumn(units);
    for (size_t i = 0; i < sidePanels.size(); ++i)
        sidePanels[i]->setBounds(rectangles[i]);
}

// A drag of our own corner is the user resizing the host's window: take it along, or hosts that never shrink
// theirs (jalv's GTK front end) keep their window as large as before, and the editor fills it again.
void TessarineEditor::mouseDown(const juce::MouseEvent& e)
{
    if (auto* top = getTopLevelComponent(); top != this && isCornerEvent(e))
        embedding.startHostResize(*top);
}

void TessarineEditor::mouseDrag(const juce::MouseEvent& e)
{
    // The corner has resized us by now: a component's own handler runs before its listeners'.
    if (auto* top = getTopLevelComponent(); top != this && isCornerEvent(e))
        embedding.resizeHostFor(*top, {top->getWidth(), top->getHeight()});
}

void TessarineEditor::mouseUp(const juce::MouseEvent& e)
{
    if (isCornerEvent(e))
        embedding.endHostResize();
}

bool TessarineEditor::isCornerEvent(const juce::MouseEvent& e) const
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_LV2 && e.eventComponent != nullptr &&
           e.eventComponent == resizableCorner.get();
}

void TessarineEditor::parentHierarchyChanged()
{
    // Always the software renderer, so the editor draws the same everywhere.
    auto* peer = getPeer();
    if (peer == nullptr)
        return;
    if (peer->getCurrentRenderingEngine() != 0)
        peer->setCurrentRenderingEngine(0);

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(getScreenBounds()))
    {
        const auto largest = maximumSize(display->userArea);
        const auto* limits = getConstrainer();
        if (limits->getMaximumWidth() != largest.x || limits->getMaximumHeight() != largest.y)
            setResizeLimits(designWidth / 2, designHeight / 2, largest.x, largest.y);
    }

    if (auto* top = getTopLevelComponent();
        top != this && processor.wrapperType == juce::AudioProcessor::wrapperType_LV2)
        embedding.keepMinimumSize(
            *top, top->getLocalArea(this, juce::Rectangle<int>(designWidth / 2, designHeight / 2))
                      .getBottomRight());
}

void TessarineEditor::parentSizeChanged()
{
    // LV2 hosts resize the plug-in's window without asking (suil's Qt wrapper does), and JUCE then keeps the
    // editor at the ratio, cut off by the window: fill the window instead, the design scaled in with bars.
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_LV2)
        return;
    if (const auto* parent = getParentComponent(); parent != nullptr && !parent->getLocalBounds().isEmpty())
        if (getBounds() != parent->getLocalBounds())
            setBounds(parent->getLocalBounds());
}

void TessarineEditor::followPointer()
{
    // Where the pointer was at its last event: asks the window system nothing.
    const auto over = isMouseOverOrDragging(true);
    if (over && tooltipWindow == nullptr)
        tooltipWindow = std::make_unique<juce::TooltipWindow>(this);
    else if (!over && tooltipWindow != nullptr)
        tooltipWindow.reset();
}

void TessarineEditor::fillEmbeddingWindow()
{
    // The host's window may have been sized without telling the plug-in; take the size it really has. During
    // a drag of our corner it is the host's window that is catching up.
    if (resizableCorner != nullptr && resizableCorner->isMouseButtonDown())
        return;
    auto* top = getTopLevelComponent();
    if (top == this)
        return;
    // A host may open its window smaller than asked (Qt caps a new window at two thirds of the screen, and
    // jalv's adds its menu bar inside), before or after our first look: in the first seconds, ask for the
    // size the editor opens at, as a user dragging the host's edge would, a few times at most.
    if (openingChecks < openingCheckLimit)
    {
        if (const auto host = EmbeddingWindow::hostSize(*top))
        {
            // Once the host's window has held the editor whole, what happens to it is the user's doing.
            const auto whole = host->x >= openingSize.x && host->y >= openingSize.y;
            openingChecks = whole && openingChecks > 0 ? openingCheckLimit : openingChecks + 1;
            if (!whole && openingAsks < openingAskLimit)
            {
                ++openingAsks;
                embedding.startHostResize(*top);
                embedding.resizeHostFor(*top, openingSize);
                embedding.endHostResize();
                return;
            }
        }
    }
    if (const auto size = EmbeddingWindow::fillingSize(*top))
        top->setSize(size->x, size->y);
}

juce::AudioProcessorEditor* createTessarineEditor(EditorConnection& plugin)
{
    return new TessarineEditor(plugin);
}
