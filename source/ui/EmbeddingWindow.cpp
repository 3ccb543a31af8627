// X11's headers come through JUCE's only when asked for, and then define macros (None, Status) that must not
// reach other files: this file compiles on its own.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "EmbeddingWindow.h"

namespace
{
#if JUCE_LINUX || JUCE_BSD
// Our native window, the host's window around it and the host's top-level window, with their sizes.
struct HostWindows
{
    ::Display* display = nullptr;
    ::Window own = 0, parent = 0, top = 0;
    juce::Point<int> ownSize, parentSize, topSize;
    // Our window's physical size over our logical size is the scale between the two, whatever set it.
    double scaleX = 1.0, scaleY = 1.0;
    // While a resize is under way our window may not have its new size yet (JUCE 8 sizes an embedded window
    // later): then only the peer's own scale holds.
    double peerScale = 1.0;

    juce::Point<int> physical(juce::Point<int> logical) const
    {
        return {juce::roundToInt(logical.x * peerScale), juce::roundToInt(logical.y * peerScale)};
    }
};

std::optional<juce::Point<int>> sizeOf(::Display* display, ::Window window)
{
    ::Window unusedRoot = 0;
    int left = 0, top = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (juce::X11Symbols::getInstance()->xGetGeometry(display, window, &unusedRoot, &left, &top, &width,
                                                      &height, &border, &depth) == 0 ||
        width == 0 || height == 0)
        return std::nullopt;
    return juce::Point<int>(static_cast<int>(width), static_cast<int>(height));
}

std::optional<::Window> parentOf(::Display* display, ::Window window, ::Window& root)
{
    ::Window parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (juce::X11Symbols::getInstance()->xQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return std::nullopt;
    if (children != nullptr)
        juce::X11Symbols::getInstance()->xFree(children);
    return parent;
}

// Call with the X lock held.
std::optional<HostWindows> findHostWindows(juce::Component& topLevel)
{
    auto* peer = topLevel.getPeer();
    if (peer == nullptr || topLevel.getWidth() <= 0 || topLevel.getHeight() <= 0)
        return std::nullopt;
    HostWindows windows;
    windows.display = juce::XWindowSystem::getInstance()->getDisplay();
    if (windows.display == nullptr)
        return std::nullopt;
    windows.own = reinterpret_cast<::Window>(peer->getNativeHandle());
    ::Window root = 0;
    const auto parent = parentOf(windows.display, windows.own, root);
    if (!parent || *parent == 0 || *parent == root)
        return std::nullopt;
    windows.parent = *parent;
    // The host's top-level window: the one a window manager manages (it carries WM_STATE), else the child of
    // the root. A window manager's frame around it is the manager's to size.
    const auto managed = juce::XWindowSystemUtilities::Atoms::getIfExists(windows.display, "WM_STATE");
    const auto isManaged = [&](::Window window)
    {
        if (managed == 0)
            return false;
        const juce::XWindowSystemUtilities::GetXProperty state(windows.display, window, managed, 0, 2, false,
                                                               managed);
        return state.success && state.numItems > 0;
    };
    windows.top = windows.parent;
    for (auto up = parentOf(windows.display, windows.top, root);
         !isManaged(windows.top) && up && *up != 0 && *up != root;
         up = parentOf(windows.display, windows.top, root))
        windows.top = *up;
    const auto own = sizeOf(windows.display, windows.own);
    const auto host = sizeOf(windows.display, windows.parent);
    const auto top = sizeOf(windows.display, windows.top);
    if (!own || !host || !top)
        return std::nullopt;
    windows.ownSize = *own;
    windows.parentSize = *host;
    windows.topSize = *top;
    windows.scaleX = static_cast<double>(own->x) / topLevel.getWidth();
    windows.scaleY = static_cast<double>(own->y) / topLevel.getHeight();
    windows.peerScale = peer->getPlatformScaleFactor();
    return windows;
}
#endif
} // namespace

EmbeddingWindow::~EmbeddingWindow()
{
    if (watched != nullptr)
        watched->removeComponentListener(this);
}

void EmbeddingWindow::keepMinimumSize(juce::Component& topLevel, juce::Point<int> minimumSize)
{
    if (watched != &topLevel)
    {
        if (watched != nullptr)
            watched->removeComponentListener(this);
        watched = &topLevel;
        topLevel.addComponentListener(this);
    }
    minimum = minimumSize;
    sayMinimumSize();
}

// Runs after the top-level component's native window took its new bounds (and JUCE its new size hints).
void EmbeddingWindow::componentMovedOrResized(juce::Component&, bool, bool wasResized)
{
    if (wasResized)
        sayMinimumSize();
}

void EmbeddingWindow::sayMinimumSize()
{
#if JUCE_LINUX || JUCE_BSD
    if (watched == nullptr)
        return;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto windows = findHostWindows(*watched);
    if (!windows)
        return;
    auto* x = juce::X11Symbols::getInstance();
    if (auto* hints = x->xAllocSizeHints())
    {
        // The position and size JUCE says matter only to a window manager, which an embedded window has not.
        hints->flags = PMinSize;
        const auto size = windows->physical(minimum);
        hints->min_width = std::max(1, size.x);
        hints->min_height = std::max(1, size.y);
        x->xSetWMNormalHints(windows->display, windows->own, hints);
        x->xFree(hints);
    }
#endif
}

std::optional<juce::Point<int>> EmbeddingWindow::fillingSize(juce::Component& topLevel)
{
    return hostSizeIf(topLevel, true);
}

std::optional<juce::Point<int>> EmbeddingWindow::hostSize(juce::Component& topLevel)
{
    return hostSizeIf(topLevel, false);
}

std::optional<juce::Point<int>> EmbeddingWindow::hostSizeIf(juce::Component& topLevel, bool onlyWhenDifferent)
{
#if JUCE_LINUX || JUCE_BSD
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto windows = findHostWindows(topLevel);
    if (!windows || (onlyWhenDifferent && windows->ownSize == windows->parentSize))
        return std::nullopt;
    return juce::Point<int>(juce::roundToInt(windows->parentSize.x / windows->scaleX),
                            juce::roundToInt(windows->parentSize.y / windows->scaleY));
#else
    juce::ignoreUnused(topLevel, onlyWhenDifferent);
    return std::nullopt;
#endif
}

void EmbeddingWindow::startHostResize(juce::Component& topLevel)
{
    hostChrome.reset();
#if JUCE_LINUX || JUCE_BSD
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    if (const auto windows = findHostWindows(topLevel))
        hostChrome = windows->topSize - windows->parentSize;
#else
    juce::ignoreUnused(topLevel);
#endif
}

void EmbeddingWindow::resizeHostFor(juce::Component& topLevel, juce::Point<int> size)
{
#if JUCE_LINUX || JUCE_BSD
    if (!hostChrome)
        return;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto windows = findHostWindows(topLevel);
    if (!windows)
        return;
    const auto top = windows->physical(size) + *hostChrome;
    if (top == windows->topSize || top.x <= 0 || top.y <= 0)
        return;
    auto* x = juce::X11Symbols::getInstance();
    x->xResizeWindow(windows->display, windows->top, static_cast<unsigned int>(top.x),
                     static_cast<unsigned int>(top.y));
    x->xFlush(windows->display);
#else
    juce::ignoreUnused(topLevel, size);
#endif
}
