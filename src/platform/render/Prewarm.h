#pragma once
// What to get ready before a screen first needs it (its art and sounds, while
// the loading screen runs). The window's backend rasterises the pictures and
// decodes the sounds in the idle time of its frames; headless nothing takes
// them. Kept per world.

#include <string>
#include <vector>

namespace engine::Prewarm {

struct Picture {
    std::string path;  ///< the picture's file
    float scale = 1;   ///< screen pixels per picture pixel it will most likely be drawn at
};

/// Queues a picture (allocates).
void AddPicture(std::string path, float scale);
/// What was queued since the last call, in the order it was queued.
std::vector<Picture> TakePictures();

/// Queues a sound effect by resource path ("Audio/1001").
void AddSound(std::string path);
/// The next queued sound (and takes it off the queue); empty when none is.
std::string TakeSound();

}  // namespace engine::Prewarm
