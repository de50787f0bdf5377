#pragma once
// What the desktop window draws over the game: the card of a shown ad (a
// countdown and a close button; closing early gives no reward) and, on the
// first start, a small card listing the keys. Screen-space draw items, built
// each frame; the window gives presses to it first.
//
// Only the rewarded ads the player asked for get a card unless the ads the
// player did not ask for are to be seen too; the SDK runs every ad the same
// either way.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Math.h"
#include "native/DesktopSdk.h"

namespace engine {

class DrawList;
class Sprite;
namespace native {
class DesktopSdk;
}

class DesktopOverlay {
  public:
    /// Seconds of real time the key card stays up unless dismissed.
    static constexpr float kKeysSeconds = 10;

    /// Where the ad state comes from; null draws no ad card. Not owned.
    void SetSdk(native::DesktopSdk* sdk) { m_Sdk = sdk; }

    /// Also draw splash, interstitial and native ads (default: rewarded ones only).
    void SetShowUnaskedAds(bool show) { m_ShowUnasked = show; }
    /// What a rewarded ad of a placement is for, as its card says it
    /// ("Watch to revive"); the app knows its placements.
    using RewardCaption = std::function<std::string(const std::string& placement)>;
    void SetRewardCaption(RewardCaption caption) { m_RewardCaption = std::move(caption); }

    /// The key card waits while an ad card is up.
    void ShowKeys() { m_KeysLeft = kKeysSeconds; }
    bool KeysShown() const { return m_KeysLeft > 0 && !AdShown(); }
    void DismissKeys() { m_KeysLeft = 0; }
    /// Counts the shown key card down by `realDt` seconds.
    void Update(float realDt);

    /// True while an ad card covers the game: the game gets no touches then.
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
    /// The key card, drawn with the game's card and ribbon art.
    void BuildKeyCard(DrawList& out, float fw, float fh, float em) const;
    /// The ad that gets a card now, if any.
    std::optional<native::ShownAd> VisibleAd() const;

    native::DesktopSdk* m_Sdk = nullptr;
    float m_KeysLeft = 0;
    bool m_ShowUnasked = false;
    RewardCaption m_RewardCaption;
    /// Loaded on the card's first frame; kept, since draw items do not own art.
    mutable std::shared_ptr<Sprite> m_CardArt, m_HeaderArt;
    mutable bool m_ArtLoaded = false;
};

}  // namespace engine
