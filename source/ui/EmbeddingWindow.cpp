// X11's headers come through JUCE's only when asked for, and then define macros (None, Status) that must not
// reach other files: this file compiles on its own.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "EmbeddingWindow.h"

std::optional<juce::Point<int>> EmbeddingWindow::fillingSize(juce::Component& topLevel)
{
    auto* peer = topLevel.getPeer();
    if (peer == nullptr || topLevel.getWidth() <= 0 || topLevel.getHeight() <= 0)
        return std::nullopt;
#if JUCE_LINUX || JUCE_BSD
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto* x = juce::X11Symbols::getInstance();
    if (display == nullptr)
        return std::nullopt;
    const auto window = reinterpret_cast<::Window>(peer->getNativeHandle());
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (x->xQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return std::nullopt;
    if (children != nullptr)
        x->xFree(children);
    if (parent == 0 || parent == root)
        return std::nullopt;
    const auto sizeOf = [&](::Window w) -> std::optional<juce::Point<unsigned int>>
    {
        ::Window unusedRoot = 0;
        int left = 0, top = 0;
        unsigned int width = 0, height = 0, border = 0, depth = 0;
        if (x->xGetGeometry(display, w, &unusedRoot, &left, &top, &width, &height, &border, &depth) == 0 ||
            width == 0 || height == 0)
            return std::nullopt;
        return juce::Point<unsigned int>(width, height);
    };
    const auto own = sizeOf(window);
    const auto host = sizeOf(parent);
    if (!own || !host || *own == *host)
        return std::nullopt;
    // Our window's physical size over our logical size is the scale between the two, whatever set it.
    const auto scaleX = static_cast<double>(own->x) / topLevel.getWidth();
    const auto scaleY = static_cast<double>(own->y) / topLevel.getHeight();
    return juce::Point<int>(juce::roundToInt(host->x / scaleX), juce::roundToInt(host->y / scaleY));
#else
    return std::nullopt;
#endif
}
