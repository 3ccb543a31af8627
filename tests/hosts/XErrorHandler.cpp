// A bare virtual display has no window manager, so atoms such as WM_STATE do not exist and JUCE's queries of
// them fail; JUCE apps ignore such errors, and so does this host (Xlib's default handler would exit).
#include <X11/Xlib.h>

namespace
{
int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void ignoreXErrors()
{
    XSetErrorHandler(ignoreError);
}
