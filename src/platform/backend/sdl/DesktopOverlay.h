#pragma once
// What the desktop window draws over the game: the card of a shown ad (a
// countdown and a close button; closing early gives no reward) and, on the
// first start, a small card listing the keys. Screen-space draw items, built
// each frame; the window gives presses to it first.

#include "engine/Math.h"

namespace engine {

class DrawList;
namespace native {
class DesktopSdk;
}

class DesktopOverlay {
  public:
    /// Seconds of real time the key card stays up unless dismissed.
    static constexpr float kKeysSeconds = 10;

    /// Where the ad state comes from; null draws no ad card. Not owned.
    void SetSdk(native::DesktopSdk* sdk) { m_Sdk = sdk; }

    void ShowKeys() { m_KeysLeft = kKeysSeconds; }
    bool KeysShown() const { return m_KeysLeft > 0; }
    void DismissKeys() { m_KeysLeft = 0; }
    /// Counts the key card down by `realDt` seconds.
    void Update(float realDt);

    /// True while an ad covers the game: the game gets no touches then.
    bool AdShown() const;
    /// A press at `screen` (pixels, origin bottom-left): dismisses the key card,
    /// or presses the ad card (its close button closes the ad early). True when
    /// the overlay took the press, so the game must not see it.
    bool Press(Vector2 screen, int screenW, int screenH);

    /// Appends the cards for a screen of that many pixels.
    void Build(DrawList& out, int screenW, int screenH) const;

    /// The ad card's close button, in screen pixels.
    static Rect CloseButtonRect(int screenW, int screenH);

  private:
    native::DesktopSdk* m_Sdk = nullptr;
    float m_KeysLeft = 0;
};

}  // namespace engine
