#include "Patch.h"

#include "ParameterTable.h"

void Patch::setDefaults()
{
    // Every field but the routes belongs to one row of the table, which holds its value in a new
    // record.
    for (const ParameterRow& row : parameterTable())
        if (row.field != nullptr)
            row.fieldOf(*this).set(row.patchDefault);
    routes.clear();
}

void Patch::addRoute(int source, int destination, float amount)
{
    routes.push_back(ModRoute{ source, destination, amount });
}
