/*
 * Appends a modulation route through the route list's own push_back.
 */
#include "Patch.h"

void Patch::addRoute(ModSource source, ModDest destination, float amount)
{
    routes.push_back(ModRoute{ source, destination, amount });
}
