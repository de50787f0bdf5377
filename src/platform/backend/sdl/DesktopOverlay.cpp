/*
 * Turns the SDK's current ad and the key card's timer into screen-space draw items, and decides
 * which presses the game does not get. Build appends from back to front: banner strip, then ad
 * card or key card. VisibleAd is the one filter behind the ad card, the presses it takes and the
 * key card's wait, so a hidden ad neither draws nor blocks input. Layout is in pixels with y
 * growing upwards, so rows are placed down from a card's `yMax()`.
 */
#include "backend/sdl/DesktopOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "assets/Resources.h"
#include "engine/Log.h"
#include "native/DesktopSdk.h"
#include "render/DrawList.h"
#include "render/Sprite.h"

namespace engine {
namespace {

const char* AdTitle(native::AdKind kind) {
    switch (kind) {
        case native::AdKind::Splash:
            return "Splash ad";
        case native::AdKind::Banner:
            return "Banner ad";
        case native::AdKind::Interstitial:
            return "Interstitial ad";
        case native::AdKind::Native:
            return "Native ad";
        case native::AdKind::Reward:
            return "Rewarded video";
    }
    return "Ad";
}

void AddRect(DrawList& out, Rect r, Color c) {
    DrawItem item;
    item.kind = DrawItemKind::Quad;
    item.space = DrawSpace::Screen;
    item.rect = r;
    item.color = c;
    out.items.push_back(std::move(item));
}

void AddText(DrawList& out, Rect box, const std::string& text, float size, Color c,
             TextAlign align = TextAlign::MiddleCenter) {
    DrawItem item;
    item.kind = DrawItemKind::Text;
    item.space = DrawSpace::Screen;
    item.rect = box;
    item.text = text;
    item.fontSize = size;
    item.color = c;
    item.align = align;
    item.richText = true;
    out.items.push_back(std::move(item));
}

/// The game's own art for a card; a plain rect of `fallback` where it is missing.
void AddPicture(DrawList& out, Rect r, const Sprite* art, Color tint, Color fallback) {
    AddRect(out, r, art ? tint : fallback);
    // Sets the sprite on the item AddRect has just appended, so nothing may be pushed in between.
    // The item keeps a bare pointer: the caller must hold the art until the list is drawn.
    out.items.back().sprite = art;
}

std::shared_ptr<Sprite> LoadArt(const std::string& path) {
    std::string why;
    auto art = Resources::TryLoad<Sprite>(path, why);
    if (!art)
        LogWarning("desktop overlay: " + path + " did not load (" + why +
                   "); the key card is drawn plain");
    return art;
}

// Centred, 84% of the width, and no taller than 42% of the height or 1.2 times its own width. A
// 1000 x 2000 screen gives an 840 x 840 card at (80, 580). Build and CloseButtonRect both use it,
// which keeps the drawn button and the pressed area together.
Rect AdCardRect(int w, int h) {
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const float cw = fw * 0.84f, ch = std::min(fh * 0.42f, cw * 1.2f);
    return {(fw - cw) / 2, (fh - ch) / 2, cw, ch};
}

}  // namespace

void DesktopOverlay::BuildKeyCard(DrawList& out, float fw, float fh, float em) const {
    // Key names in the orange of the game's buttons, the rest in its brown ink.
    const char* lines[] = {
        "<color=#C76E14FF><b>A</b></color> / <color=#C76E14FF><b>D</b></color>: the left thumb",
        ("<color=#C76E14FF><b>Left</b></color> / <color=#C76E14FF><b>Right</b></color> "
         "(<color=#C76E14FF><b>J</b></color> / <color=#C76E14FF><b>L</b></color>): the right "
         "thumb"),
        "One held on each side: start",
        "Mouse: tap, drag, steer one cat",
        "<color=#C76E14FF><b>Esc</b></color>: back, pause",
        "<color=#C76E14FF><b>F11</b></color>: full screen",
        "<color=#C76E14FF><b>Ctrl+Q</b></color>: quit",
        "Gamepad: sticks steer, B back",
    };
    // Counted from the array, so the card grows with a new line. The height below takes n + 1
    // rows, the extra one for the closing hint.
    constexpr int n = sizeof(lines) / sizeof(lines[0]);
    const float lh = em * 1.4f, pad = em * 1.1f, header = em * 2.4f;
    const float cw = std::min(fw * 0.92f, em * 20), ch = header * 0.6f + lh * (n + 1) + pad * 1.5f;
    const Rect card{(fw - cw) / 2, fh * 0.5f - ch / 2, cw, ch};
    // Fades out over its last second.
    const float a = std::min(1.0f, m_KeysLeft);
    // The flag is set even when a load fails, so missing art is looked up and logged once, not on
    // every frame.
    if (!m_ArtLoaded) {
        m_CardArt = LoadArt("Art/UI/Card");
        m_HeaderArt = LoadArt("Art/UI/CardHeader");
        m_ArtLoaded = true;
    }
    AddRect(out, {0, 0, fw, fh}, {0, 0, 0, 0.35f * a});
    AddPicture(out, card, m_CardArt.get(), {1, 1, 1, a}, {0.99f, 0.96f, 0.88f, a});
    // The ribbon sticks out 0.4 em on each side and rises a quarter of its height above the card's
    // top edge.
    const Rect ribbon{card.x - em * 0.4f, card.yMax() - header * 0.75f, cw + em * 0.8f, header};
    AddPicture(out, ribbon, m_HeaderArt.get(), {1, 1, 1, a}, {0.95f, 0.55f, 0.2f, a});
    AddText(out, ribbon, "<b>Keys</b>", em * 1.25f, {1, 1, 1, a});
    const Color ink{0.353f, 0.227f, 0.133f, a};
    const float top = ribbon.y - pad * 0.4f;
    // A rect's y is its bottom edge, hence i + 1: row 0 spans from `top - lh` to `top`.
    for (int i = 0; i < n; ++i)
        AddText(out, {card.x + pad, top - lh * static_cast<float>(i + 1), cw - pad * 2, lh},
                lines[i], em * 0.9f, ink, TextAlign::MiddleLeft);
    AddText(out, {card.x, card.y + pad * 0.4f, cw, lh}, "Any key or click closes this", em * 0.8f,
            {0.55f, 0.45f, 0.35f, a});
}

void DesktopOverlay::Update(float realDt) {
    // KeysShown is false under an ad card, so the countdown stands still there and goes on with
    // the time it had left.
    if (KeysShown())
        m_KeysLeft = std::max(0.0f, m_KeysLeft - realDt);
}

std::optional<native::ShownAd> DesktopOverlay::VisibleAd() const {
    if (!m_Sdk)
        return std::nullopt;
    auto ad = m_Sdk->CurrentAd();
    // A filtered ad still runs in the SDK, but counts as absent here: no card, and presses go on
    // to the key card or the game.
    if (ad && ad->kind != native::AdKind::Reward && !m_ShowUnasked)
        return std::nullopt;
    return ad;
}

bool DesktopOverlay::AdShown() const {
    return VisibleAd().has_value();
}

Rect DesktopOverlay::CloseButtonRect(int w, int h) {
    const Rect card = AdCardRect(w, h);
    // A square of 13% of the card's width, set in by 0.15 of its side from the top and right
    // edges: 109 pixels and 16 pixels on an 840 pixel card.
    const float s = card.width * 0.13f;
    return {card.xMax() - s * 1.15f, card.yMax() - s * 1.15f, s, s};
}

bool DesktopOverlay::Press(Vector2 screen, int w, int h) {
    if (AdShown()) {
        if (CloseButtonRect(w, h).Contains(screen))
            m_Sdk->CloseCurrentAd();
        return true;  // the ad covers the game
    }
    if (KeysShown()) {
        DismissKeys();
        return true;
    }
    return false;
}

void DesktopOverlay::Build(DrawList& out, int w, int h) const {
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // The unit for text and spacing: 40 pixels at a width of 1080, and never below 10.
    const float em = std::max(10.0f, fw / 27);
    // A banner is a strip along the bottom, under any card; like the other ads
    // the player did not ask for, it is drawn only when all ads are to be seen.
    if (m_Sdk && m_ShowUnasked && m_Sdk->BannerShown()) {
        const Rect strip{0, 0, fw, em * 2.4f};
        AddRect(out, strip, {0.96f, 0.94f, 0.88f, 0.95f});
        AddRect(out, {0, strip.yMax() - em * 0.2f, fw, em * 0.2f}, {0.95f, 0.55f, 0.2f, 1});
        AddText(out, strip, AdTitle(native::AdKind::Banner), em, {0.15f, 0.12f, 0.1f, 1});
    }
    {
        if (const auto ad = VisibleAd()) {
            AddRect(out, {0, 0, fw, fh}, {0, 0, 0, 0.8f});
            const Rect card = AdCardRect(w, h);
            AddRect(out, card, {0.96f, 0.94f, 0.88f, 1});
            AddRect(out, {card.x, card.yMax() - em * 0.5f, card.width, em * 0.5f},
                    {0.95f, 0.55f, 0.2f, 1});
            // The card is cut into seven rows; `yMax() - line * 2` is the bottom of the second row
            // from the top.
            const float line = card.height / 7;
            const Color ink{0.15f, 0.12f, 0.1f, 1};
            // A rewarded ad says what it is for; the placement is the SDK's own name.
            const bool reward = ad->kind == native::AdKind::Reward;
            // No caption callback and an empty answer both end in the general title below.
            std::string title = reward && m_RewardCaption ? m_RewardCaption(ad->placement) : "";
            if (title.empty())
                title = reward ? "Watch for a reward" : AdTitle(ad->kind);
            AddText(out, {card.x, card.yMax() - line * 2, card.width, line}, title,
                    em * (reward ? 1.2f : 1.4f), ink);
            AddText(out, {card.x, card.yMax() - line * 3, card.width, line},
                    reward ? AdTitle(ad->kind) : "Advertisement", em * 0.9f,
                    {0.4f, 0.36f, 0.3f, 1});
            // Rounded up, so 4.2 shows 5 and 0 appears only when no time is left.
            const int left = static_cast<int>(std::ceil(std::max(0.0, ad->secondsLeft)));
            AddText(out, {card.x, card.yMax() - line * 4.5f, card.width, line * 1.5f},
                    std::to_string(left), em * 2.6f, {0.95f, 0.55f, 0.2f, 1});
            AddText(out, {card.x, card.yMax() - line * 5.5f, card.width, line}, "seconds left",
                    em * 0.9f, ink);
            if (ad->kind == native::AdKind::Reward)
                AddText(out, {card.x, card.y + line * 0.3f, card.width, line},
                        "Close early: no reward", em * 0.8f, {0.6f, 0.2f, 0.15f, 1});
            const Rect close = CloseButtonRect(w, h);
            AddRect(out, close, {0.3f, 0.27f, 0.25f, 1});
            AddText(out, close, "X", close.height * 0.6f, Color::White());
        }
    }
    // Never drawn together with an ad card, since KeysShown checks for one.
    if (KeysShown())
        BuildKeyCard(out, fw, fh, em);
}

}  // namespace engine
