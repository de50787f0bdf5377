#pragma once
// The game's fifty events, in declaration order. Components subscribe for their
// lifetime or while enabled; screens subscribe while open through their
// controller's auto-release list. The handler lists belong to the current
// world (see FEvent.h): a new engine::Engine starts every event empty.

#include <array>
#include <cstdint>
#include <string>

#include "core/FEvent.h"
#include "core/GlobalEnum.h"
#include "engine/Action.h"
#include "gameplay/MusicBar.h"

namespace DemoLogic {

// The events' handler lists are compiled once, in EventManager.cpp, not in
// every file that subscribes or broadcasts.
extern template class FEventRegister<>;
extern template class FEvent<>;
extern template class FEventRegister<float>;
extern template class FEvent<float>;
extern template class FEventRegister<bool>;
extern template class FEvent<bool>;
extern template class FEventRegister<int32_t>;
extern template class FEvent<int32_t>;
extern template class FEventRegister<std::string>;
extern template class FEvent<std::string>;
extern template class FEventRegister<MusicBar>;
extern template class FEvent<MusicBar>;
extern template class FEventRegister<engine::Action<>>;
extern template class FEvent<engine::Action<>>;
extern template class FEventRegister<int32_t, GlobalEnum::NoteType>;
extern template class FEvent<int32_t, GlobalEnum::NoteType>;
extern template class FEventRegister<int32_t, GlobalEnum::ActorDir>;
extern template class FEvent<int32_t, GlobalEnum::ActorDir>;

class EventManager {
  public:
    EventManager() = delete;

    /// Content-loading progress: loaded count / total count.
    static inline constinit FEvent<float> OnLoadProgressNotity{"OnLoadProgressNotity"};
    /// Progress reached 0.999 or more.
    static inline constinit FEvent<> OnLoadingFinishNotity{"OnLoadingFinishNotity"};
    /// State: 0 fresh start, 1 next song started from the results screen.
    static inline constinit FEvent<int32_t> OnGameStart{"OnGameStart"};
    static inline constinit FEvent<> OnStartGesture{"OnStartGesture"};
    /// True when the chart was completed, false when the run failed.
    static inline constinit FEvent<bool> OnGameEnd{"OnGameEnd"};
    static inline constinit FEvent<> OnGamePause{"OnGamePause"};
    static inline constinit FEvent<> OnGameResume{"OnGameResume"};
    /// A parameterless callback; always passed as null.
    static inline constinit FEvent<engine::Action<>> OnCreateCurMusicBar{"OnCreateCurMusicBar"};
    /// The chart record to spawn.
    static inline constinit FEvent<MusicBar> OnCreateNoteObj{"OnCreateNoteObj"};
    /// Track (the record's lane) and the note's kind.
    static inline constinit FEvent<int32_t, GlobalEnum::NoteType> OnTouchNote{"OnTouchNote"};
    static inline constinit FEvent<> OnTouchNoteLongResetCombe{"OnTouchNoteLongResetCombe"};
    static inline constinit FEvent<> OnUpdateNote{"OnUpdateNote"};
    static inline constinit FEvent<> OnNoteDrop{"OnNoteDrop"};
    static inline constinit FEvent<> OnChangeLifeNum{"OnChangeLifeNum"};
    /// The new score.
    static inline constinit FEvent<int32_t> OnChangeScoreNum{"OnChangeScoreNum"};
    /// The current chart-record index plus 2.
    static inline constinit FEvent<int32_t> OnUpdateProgress{"OnUpdateProgress"};
    static inline constinit FEvent<> OnDestroyAllNote{"OnDestroyAllNote"};
    static inline constinit FEvent<> OnStopAllNote{"OnStopAllNote"};
    static inline constinit FEvent<> OnResumeAllNote{"OnResumeAllNote"};
    /// Skin id and side.
    static inline constinit FEvent<int32_t, GlobalEnum::ActorDir> OnChangeActorSkin{
        "OnChangeActorSkin"};
    static inline constinit FEvent<> OnChangeFoodSkin{"OnChangeFoodSkin"};
    static inline constinit FEvent<> OnTouchStarEntity{"OnTouchStarEntity"};
    static inline constinit FEvent<int32_t> UpdateBGSprite{"UpdateBGSprite"};
    /// Progress increment (always 1).
    static inline constinit FEvent<float> OnLoadingMusicProgressAddNotity{
        "OnLoadingMusicProgressAddNotity"};
    /// Food-skin id.
    static inline constinit FEvent<int32_t> OnPreviewFoodSkin{"OnPreviewFoodSkin"};
    /// Cat-skin id.
    static inline constinit FEvent<int32_t> OnPreviewActorSkin{"OnPreviewActorSkin"};
    /// Side: 0 left, 1 right.
    static inline constinit FEvent<int32_t> OnChangeSelectedActor{"OnChangeSelectedActor"};
    /// Song category (a MusicType value).
    static inline constinit FEvent<int32_t> OnUpdataMusicListRedPointNum{
        "OnUpdataMusicListRedPointNum"};
    /// Song id.
    static inline constinit FEvent<int32_t> OnUpdataMusicItem{"OnUpdataMusicItem"};
    /// Song id.
    static inline constinit FEvent<int32_t> OnListenMusicItem{"OnListenMusicItem"};
    static inline constinit FEvent<> OnUpdataCoin{"OnUpdataCoin"};
    static inline constinit FEvent<int32_t> OnUpdateActorSkinPanel{"OnUpdateActorSkinPanel"};
    static inline constinit FEvent<int32_t> OnUpdateFoodSkinPanel{"OnUpdateFoodSkinPanel"};
    static inline constinit FEvent<> UpdateSignBtn{"UpdateSignBtn"};
    static inline constinit FEvent<> UpdateActorPanelRedPointNum{"UpdateActorPanelRedPointNum"};
    static inline constinit FEvent<> UpdateFoodPanelRedPointNum{"UpdateFoodPanelRedPointNum"};
    static inline constinit FEvent<> OnUpdateCurSelectActor{"OnUpdateCurSelectActor"};
    static inline constinit FEvent<> OnUpdateCurSelectFood{"OnUpdateCurSelectFood"};
    static inline constinit FEvent<MusicBar> OnUpDataNote{"OnUpDataNote"};
    static inline constinit FEvent<> ShowNextMusic{"ShowNextMusic"};
    static inline constinit FEvent<> ShowCoinNote{"ShowCoinNote"};
    static inline constinit FEvent<> OnGetCoin{"OnGetCoin"};
    static inline constinit FEvent<int32_t> OnInitMusicItem{"OnInitMusicItem"};
    static inline constinit FEvent<> OnBackHomePlaySpine{"OnBackHomePlaySpine"};
    static inline constinit FEvent<> OnRevive{"OnRevive"};
    static inline constinit FEvent<> OnResetActorPos{"OnResetActorPos"};
    /// The frame-rate report.
    static inline constinit FEvent<std::string> OnShowFps{"OnShowFps"};
    static inline constinit FEvent<> OnCloseFps{"OnCloseFps"};
    static inline constinit FEvent<> OnBeginGame{"OnBeginGame"};
    static inline constinit FEvent<> OnApplicationPauseNotity{"OnApplicationPauseNotity"};

    static constexpr std::size_t kEventCount = 50;

    /// Every event, in declaration order.
    static std::array<FEventRegisterBase*, kEventCount> AllEvents();
};

}  // namespace DemoLogic
