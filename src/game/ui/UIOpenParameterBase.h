#pragma once

namespace DemoLogic {

/// Open arguments of a panel: empty here; a panel that needs arguments
/// derives its own parameter class and casts to it in its OnOpen.
class UIOpenParameterBase {
  public:
    virtual ~UIOpenParameterBase() = default;
};

}  // namespace DemoLogic
