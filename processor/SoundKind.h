#pragma once

// What the loaded sound is: a factory sound as loaded (whatever was changed since by hand), a
// variation of one, or a new random sound (or a variation of that).
enum class SoundKind
{
    factory,
    varied,
    random
};
