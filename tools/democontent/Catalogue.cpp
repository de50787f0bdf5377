/*
 * Holds the table of demo songs, which is built on the first call of DemoSongs and then shared by
 * reference.
 */
#include "Catalogue.h"

namespace democontent {

const std::vector<SongInfo>& DemoSongs() {
    // The language makes this first initialisation thread-safe; the rows' order is the order
    // callers see.
    static const std::vector<SongInfo> songs = {
        {1, "Purrfect Morning", Category::Meower, 96, 72, 0, 0x5EED0001},
        {2, "Neon Paw Party", Category::KPop, 128, 80, 0, 0x5EED0002},
        {3, "Yarn Ball Bounce", Category::Meower, 112, 76, 0, 0x5EED0003},
        {4, "Bubble Tea Heart", Category::KPop, 140, 84, 1, 0x5EED0004},
        {5, "Sunny Windowsill", Category::Meower, 80, 66, 1, 0x5EED0005},
        {6, "Sparkle Tail", Category::KPop, 120, 70, 0, 0x5EED0006},
        {7, "Catnip Parade", Category::Meower, 150, 90, 1, 0x5EED0007},
        {8, "Starlight Kitty", Category::KPop, 160, 100, 1, 0x5EED0008},
    };
    return songs;
}

}  // namespace democontent
