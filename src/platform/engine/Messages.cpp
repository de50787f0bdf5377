#include "engine/Messages.h"

#include <vector>

#include "engine/Scene.h"

namespace engine {
namespace {
struct Message {
    std::string object, method, arg;
};
/// The world's queue, kept by the scene.
std::vector<Message>& Queue() {
    return Scene::Current().State<std::vector<Message>>();
}
}  // namespace

void SendMessage(const std::string& objectName, const std::string& method, const std::string& arg) {
    Queue().push_back({objectName, method, arg});
}

void DeliverMessages() {
    // Messages sent while delivering wait for the next frame.
    auto batch = std::move(Queue());
    Queue().clear();
    for (const auto& m : batch)
        Scene::Current().DeliverMessage(m.object, m.method, m.arg);
}

void ClearMessages() {
    Queue().clear();
}
std::size_t PendingMessageCount() {
    return Queue().size();
}

}  // namespace engine
