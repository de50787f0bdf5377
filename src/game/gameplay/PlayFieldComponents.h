#pragma once

namespace DemoLogic {

/// Registers the play field's components (GameRoot, EntityCtrl, the note
/// entities, ActorCtrl, Actor, CheckStartInput) with engine::ComponentRegistry.
/// Part of RegisterGameComponents.
void RegisterPlayFieldComponents();

}  // namespace DemoLogic
