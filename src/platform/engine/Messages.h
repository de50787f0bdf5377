#pragma once
// Messages by method name to a named scene object, delivered on the main
// thread at the start of the next frame (how the native SDK answers).

#include <string>

namespace engine {

/// Queues `method(arg)` for the first active object named `objectName`.
void SendMessage(const std::string& objectName, const std::string& method, const std::string& arg);
/// Delivers every message queued before this call (frame loop only).
void DeliverMessages();
void ClearMessages();
std::size_t PendingMessageCount();

}  // namespace engine
