/*
 * Keeps the lead phrase in one constant table and hands out a view of it, so callers read the same
 * notes without a copy.
 */
#include "app/procedural/BuiltinSong.hpp"

namespace tovi::builtin {

std::span<const MelodyNote> ChorusMelody() {
    // In beat order without gaps or overlaps: each note starts where the last one ends, and the
    // final one ends at beat 32.
    static constexpr MelodyNote kPhrase[] = {
        {0, 1, 76},     {1, 0.5f, 72},     {1.5f, 0.5f, 74},  {2, 1, 76},  {3, 1, 81},  // A minor
        {4, 1, 79},     {5, 0.5f, 77},     {5.5f, 0.5f, 76},  {6, 2, 77},               // F
        {8, 1, 76},     {9, 0.5f, 74},     {9.5f, 0.5f, 72},  {10, 1, 74}, {11, 1, 76}, // C
        {12, 3, 74},    {15, 1, 71},                                                    // G
        {16, 1, 72},    {17, 0.5f, 76},    {17.5f, 0.5f, 81}, {18, 1, 83}, {19, 1, 84}, // A minor
        {20, 1.5f, 81}, {21.5f, 0.5f, 79}, {22, 1, 77},       {23, 1, 81},              // F
        {24, 1, 79},    {25, 1, 76},       {26, 1, 72},       {27, 1, 76},              // C
        {28, 2, 74},    {30, 2, 79},                                                    // G
    };
    // The table is static, so the span stays valid after the return.
    return kPhrase;
}

} // namespace tovi::builtin
