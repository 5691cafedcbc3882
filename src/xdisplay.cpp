// Whether an X server answers at a display name, asked through Xlib apart from the entry's own
// file: Xlib's macros (Status, None, Bool) would otherwise leak into the option code.
#include <X11/Xlib.h>

#include "vector2d.h"

bool xServerAnswers(const char* display) {
    ::Display* opened = XOpenDisplay(display);
    if (opened == nullptr) return false;
    XCloseDisplay(opened);
    return true;
}
