// Tools: safe invocation, the console line, geometry and scene objects. The
// other subjects have their own Tools*.cpp.
#include "core/Tools.h"

#include <exception>
#include <string>

#include "engine/Log.h"
#include "engine/Object.h"

namespace DemoLogic {

// ---- Safe invocation and logging -------------------------------------------

void Tools::LogNotifyFailure(std::exception_ptr error) {
    engine::LogError("action通知异常-->" + engine::DescribeException(error));
}

void Tools::Debug(GlobalEnum::DebugColor dc, std::string_view str) {
    const std::string line = "host debug:" + std::string(str);
    switch (dc) {
        case GlobalEnum::DebugColor::Red:
            engine::ConsoleWrite("<color=#ff0000ff>" + line + "</color>");
            break;
        case GlobalEnum::DebugColor::Yellow:
            engine::ConsoleWrite("<color=#ffff00ff>" + line + "</color>");
            break;
        case GlobalEnum::DebugColor::Green:
            engine::ConsoleWrite("<color=#00ff00ff>" + line + "</color>");
            break;
        default:
            engine::ConsoleWrite(line);
            break;
    }
}

// ---- Geometry -------------------------------------------------------------

bool Tools::InRect(engine::Vector3 centerPos, float height, float width,
                   engine::Vector3 targetPoint) {
    // Compared as intervals rather than through cross products: same answer,
    // edges included, but a zero-sized side does not let every point through.
    const float halfW = std::fabs(width) / 2;
    const float halfH = std::fabs(height) / 2;
    // A centre x of 10 with width 4 accepts x from 8 to 12, both included. Negative sizes act like
    // positive ones, and z plays no part.
    return targetPoint.x >= centerPos.x - halfW && targetPoint.x <= centerPos.x + halfW &&
           targetPoint.y >= centerPos.y - halfH && targetPoint.y <= centerPos.y + halfH;
}

float Tools::GetCross(engine::Vector3 p1, engine::Vector3 p2, engine::Vector3 p) {
    // Positive when p lies left of the direction from p1 to p2 with y pointing up, negative on the
    // right, zero on the line. For (0,0), (1,0) and p = (0,1) it is (-1)(-1) - 0 = 1.
    return (p1.x - p2.x) * (p1.y - p.y) - (p1.y - p2.y) * (p1.x - p.x);
}

// ---- Scene objects --------------------------------------------------------

void Tools::SetParentKeepScale(engine::Transform* self, engine::Transform* parent) {
    if (!self) {
        engine::LogError("Tools.SetParentKeepScale: no transform to re-parent");
        return;
    }
    self->SetParent(parent, true);
    if (self->parent() != parent)
        return;  // refused (and logged) by the transform
    // Local values are relative to the parent, so they are cleared only once the new parent is in
    // place. The local scale is not reset here.
    self->SetLocalPosition(engine::Vector3::Zero());
    self->SetLocalEulerAngles(engine::Vector3::Zero());
}

void Tools::SetParent(engine::Transform* self, engine::Transform* parent) {
    // Checked here as well as in SetParentKeepScale, because self is used again after that call
    // returns.
    if (!self) {
        engine::LogError("Tools.SetParent: no transform to re-parent");
        return;
    }
    SetParentKeepScale(self, parent);
    self->SetLocalScale(engine::Vector3::One());
}

}  // namespace DemoLogic
