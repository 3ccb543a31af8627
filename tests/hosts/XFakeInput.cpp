/*
 * Plays a mouse drag through XTest functions looked up at run time, over a display connection
 * opened just for that drag. The pointer goes to the first point, button 1 is pressed, the path is
 * followed and the button is released, with a flush and a 40 ms run of the message loop after each
 * event.
 */
#include "FakeInput.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace FakeInput
{
namespace
{
// XTest is loaded when needed: the library is on every X desktop, its headers need not be at build time.
using FakeMotion = int (*)(Display*, int, int, int, unsigned long);
using FakeButton = int (*)(Display*, unsigned int, Bool, unsigned long);

void pump()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(40);
}
} // namespace

bool drag(const std::vector<juce::Point<int>>& path)
{
    auto* xtest = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (path.empty() || xtest == nullptr)
        return false;
    const auto motion = reinterpret_cast<FakeMotion>(dlsym(xtest, "XTestFakeMotionEvent"));
    const auto button = reinterpret_cast<FakeButton>(dlsym(xtest, "XTestFakeButtonEvent"));
    auto* display = XOpenDisplay(nullptr);
    // A missing symbol or an unreachable display gives null; the drag is then skipped and false
    // returned after the clean-up.
    const auto ok = motion != nullptr && button != nullptr && display != nullptr;
    if (ok)
    {
        const auto moveTo = [&](juce::Point<int> p)
        {
            motion(display, -1, p.x, p.y, CurrentTime);
            // Xlib buffers requests, so the event has to be flushed out before pump() waits for
            // its effect.
            XFlush(display);
            pump();
        };
        moveTo(path.front());
        button(display, 1, True, CurrentTime);
        XFlush(display);
        pump();
        for (const auto& p : path)
            moveTo(p);
        button(display, 1, False, CurrentTime);
        XFlush(display);
        pump();
    }
    if (display != nullptr)
        XCloseDisplay(display);
    dlclose(xtest);
    return ok;
}
} // namespace FakeInput
