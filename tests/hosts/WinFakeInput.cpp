/*
 * Plays a mouse drag with SendInput. Every step is an absolute move, with a button flag at the
 * press and the release, and the message loop then runs for 50 ms before the next step.
 */
#include "FakeInput.h"

#include <windows.h>

namespace FakeInput
{
namespace
{
bool send(juce::Point<int> at, DWORD buttonFlags)
{
    // Absolute coordinates run 0 to 65535 across the primary screen.
    INPUT input{};
    input.type = INPUT_MOUSE;
    // Dividing by the size less one puts the last pixel exactly on 65535: on a 1920-wide screen, x
    // = 1919 gives 1919 * 65535 / 1919.
    input.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | buttonFlags;
    const auto sent = SendInput(1, &input, sizeof(INPUT)) == 1;
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    return sent;
}
} // namespace

bool drag(const std::vector<juce::Point<int>>& path)
{
    if (path.empty() || !send(path.front(), 0) || !send(path.front(), MOUSEEVENTF_LEFTDOWN))
        return false;
    for (const auto& p : path)
        if (!send(p, 0))
            return false;
    return send(path.back(), MOUSEEVENTF_LEFTUP);
}
} // namespace FakeInput
