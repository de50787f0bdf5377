/*
 * Keeps messages in a global queue, in sending order, until the frame loop takes the whole batch
 * and hands each one to the current scene.
 */
#include "engine/Messages.h"

#include <vector>

#include "engine/Scene.h"

namespace engine {
namespace {
struct Message {
    std::string object, method, arg;
};
std::vector<Message> g_Queue;
}  // namespace

void SendMessage(const std::string& objectName, const std::string& method, const std::string& arg) {
    g_Queue.push_back({objectName, method, arg});
}

void DeliverMessages() {
    // Messages sent while delivering wait for the next frame.
    auto batch = std::move(g_Queue);
    // A moved-from vector has an unspecified state; clearing it guarantees an empty queue.
    g_Queue.clear();
    for (const auto& m : batch)
        Scene::Current().DeliverMessage(m.object, m.method, m.arg);
}

void ClearMessages() {
    g_Queue.clear();
}
std::size_t PendingMessageCount() {
    return g_Queue.size();
}

}  // namespace engine
