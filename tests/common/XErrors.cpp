/*
 * Installs an Xlib error handler that ignores every reported error.
 */
#include "XErrors.h"

#include <X11/Xlib.h>

void ignoreXErrors()
{
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}
