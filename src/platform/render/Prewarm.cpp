/*
 * Holds pictures and sounds waiting to be loaded in the current scene's state; pictures are handed
 * over all at once, sounds one at a time from the front.
 */
#include "render/Prewarm.h"

#include <deque>
#include <utility>

#include "engine/Scene.h"

namespace engine::Prewarm {
namespace {

struct Queue {
    std::vector<Picture> pictures;
    std::deque<std::string> sounds;
};

Queue& Current() {
    return Scene::Current().State<Queue>();
}

}  // namespace

void AddPicture(std::string path, float scale) {
    Current().pictures.push_back({std::move(path), scale});
}

std::vector<Picture> TakePictures() {
    // Leaves an empty vector behind, so a picture is handed out once per time it was queued.
    return std::exchange(Current().pictures, {});
}

void AddSound(std::string path) {
    Current().sounds.push_back(std::move(path));
}

std::string TakeSound() {
    auto& sounds = Current().sounds;
    if (sounds.empty())
        return {};
    std::string next = std::move(sounds.front());
    sounds.pop_front();
    return next;
}

}  // namespace engine::Prewarm
