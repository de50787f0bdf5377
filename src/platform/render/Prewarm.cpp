#include "render/Prewarm.h"

#include <utility>

#include "engine/Scene.h"

namespace engine::Prewarm {
namespace {

struct Queue {
    std::vector<Picture> pictures;
};

Queue& Current() {
    return Scene::Current().State<Queue>();
}

}  // namespace

void AddPicture(std::string path, float scale) {
    Current().pictures.push_back({std::move(path), scale});
}

std::vector<Picture> TakePictures() {
    return std::exchange(Current().pictures, {});
}

}  // namespace engine::Prewarm
