// Writes the engine's reference renders: velmoran_make_references DIRECTORY
// (the stored ones live in tests/engine/reference/signals). Run it after a deliberate change of
// the engine's sound, listen to the difference, and commit the new files with the change.
#include "ReferenceRenders.h"
#include "WavetableBank.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const WavetableBank bank = buildWavetableBank();
    for (const reference::Case& c : reference::cases())
    {
        const std::string path = reference::filePath(argv[1], c);
        if (!reference::writeSignal(path, reference::render(c, bank)))
        {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
