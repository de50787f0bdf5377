#pragma once

namespace DemoLogic {

/// The one registry of the game: makes every component, widget and panel
/// controller the game's scene files and templates name usable (the UI's, the
/// play field's, each screen's). Call once at start-up, before anything loads;
/// a new screen adds its controller here.
void RegisterGameComponents();

}  // namespace DemoLogic
