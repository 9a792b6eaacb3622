#include "Patch.h"

void Patch::addRoute(int source, int destination, float amount)
{
    routes.push_back(ModRoute{ source, destination, amount });
}
