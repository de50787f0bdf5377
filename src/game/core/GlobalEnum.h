#pragma once
// The game's shared enumerations. Several members double as asset names (sorting
// layers, atlases, skeleton animations), so each enumeration has a Name().

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace DemoLogic {

struct GlobalEnum {
    /// Colour of a console debug line (Tools::Debug).
    enum class DebugColor : int32_t { Normal = 0, Red = 1, Yellow = 2, Green = 3 };

    /// Which of the panel manager's two roots a screen lives under.
    enum class CanvasType : int32_t { UI2D = 0, DisUI = 1 };

    /// Renderer sorting layers; Name() is the sorting-layer name.
    enum class EntityLayer : int32_t {
        None = 0,
        Default = 1,
        Mask = 2,
        Effect = 3,
        UI = 4,
        TopUI = 5
    };

    /// Kind of a chart record: the four foods of a chart, then the records the
    /// spawner adds to every track (the end marker, a coin, the coin rain).
    enum class NoteType : int32_t {
        Normal = 0,
        Long = 1,
        Stress = 2,
        Star = 3,
        End = 4,
        Coin = 5,
        CoinRain = 6
    };

    /// Name() is the sprite atlas holding the cat-skin or food-skin pictures.
    enum class SpriteAtlasName : int32_t { ActorSkins = 0, FoodSkins = 1 };

    /// Kind of a clip of the sound-effect player.
    enum class GameAudioTye : int32_t { Effect = 0, BGM = 1 };

    /// Cat skeleton animations; Name() is the animation name. Starts at 1.
    enum class SpineAnimType : int32_t {
        Idle1 = 1,
        Idle2 = 2,
        Idle3 = 3,
        GameVictory = 4,
        GameVictory1 = 5,
        GameFailure = 6,
        GameFailure1 = 7,
        Eat1 = 8,
        Eat2 = 9,
        Gold = 10,
        Sparkle = 11,
        Stop = 12
    };

    enum class SpineAnimTrack : int32_t { Zero = 0, One = 1 };

    /// Which of the two cats.
    enum class ActorDir : int32_t { Left = 0, Right = 1 };

    /// Song category.
    enum class MusicType : int32_t { Meower = 0, KPop = 1 };

    enum class MusicListPanelAnimType : int32_t { Open = 0, BeginSearch = 1, ClearSearch = 2 };

    /// The member's name; the number as text for a value that names no member.
    static std::string Name(DebugColor v) { return Lookup(kDebugColor, 0, v); }
    static std::string Name(CanvasType v) { return Lookup(kCanvasType, 0, v); }
    static std::string Name(EntityLayer v) { return Lookup(kEntityLayer, 0, v); }
    static std::string Name(NoteType v) { return Lookup(kNoteType, 0, v); }
    static std::string Name(SpriteAtlasName v) { return Lookup(kSpriteAtlasName, 0, v); }
    static std::string Name(GameAudioTye v) { return Lookup(kGameAudioTye, 0, v); }
    static std::string Name(SpineAnimType v) { return Lookup(kSpineAnimType, 1, v); }
    static std::string Name(SpineAnimTrack v) { return Lookup(kSpineAnimTrack, 0, v); }
    static std::string Name(ActorDir v) { return Lookup(kActorDir, 0, v); }
    static std::string Name(MusicType v) { return Lookup(kMusicType, 0, v); }
    static std::string Name(MusicListPanelAnimType v) {
        return Lookup(kMusicListPanelAnimType, 0, v);
    }

  private:
    template <std::size_t N, class E>
    static std::string Lookup(const std::array<std::string_view, N>& names, int32_t first, E v) {
        const auto i = static_cast<int64_t>(v) - first;
        if (i >= 0 && i < static_cast<int64_t>(N))
            return std::string(names[static_cast<std::size_t>(i)]);
        return std::to_string(static_cast<int32_t>(v));
    }

    // Tables in member order, starting at each enumeration's first value.
    static constexpr std::array<std::string_view, 4> kDebugColor{"Normal", "Red", "Yellow",
                                                                 "Green"};
    static constexpr std::array<std::string_view, 2> kCanvasType{"UI2D", "DisUI"};
    static constexpr std::array<std::string_view, 6> kEntityLayer{"None",   "Default", "Mask",
                                                                  "Effect", "UI",      "TopUI"};
    static constexpr std::array<std::string_view, 7> kNoteType{
        "Normal", "Long", "Stress", "Star", "End", "Coin", "CoinRain"};
    static constexpr std::array<std::string_view, 2> kSpriteAtlasName{"ActorSkins", "FoodSkins"};
    static constexpr std::array<std::string_view, 2> kGameAudioTye{"Effect", "BGM"};
    static constexpr std::array<std::string_view, 12> kSpineAnimType{
        "Idle1",        "Idle2", "Idle3", "GameVictory", "GameVictory1", "GameFailure",
        "GameFailure1", "Eat1",  "Eat2",  "Gold",        "Sparkle",      "Stop"};
    static constexpr std::array<std::string_view, 2> kSpineAnimTrack{"Zero", "One"};
    static constexpr std::array<std::string_view, 2> kActorDir{"Left", "Right"};
    static constexpr std::array<std::string_view, 2> kMusicType{"Meower", "KPop"};
    static constexpr std::array<std::string_view, 3> kMusicListPanelAnimType{"Open", "BeginSearch",
                                                                             "ClearSearch"};
};

}  // namespace DemoLogic
