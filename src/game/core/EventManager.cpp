/*
 * Compiles the event templates once for the whole program and builds the table through which all
 * events can be reached as base pointers. The instantiations answer the extern declarations in the
 * header, and the table must be kept in step with the events declared there.
 */
#include "core/EventManager.h"

namespace DemoLogic {

// An event with a new argument list needs its pair of lines here and the matching extern pair in
// the header. With only the extern pair, code using the event may fail to link.
template class FEventRegister<>;
template class FEvent<>;
template class FEventRegister<float>;
template class FEvent<float>;
template class FEventRegister<bool>;
template class FEvent<bool>;
template class FEventRegister<int32_t>;
template class FEvent<int32_t>;
template class FEventRegister<std::string>;
template class FEvent<std::string>;
template class FEventRegister<MusicBar>;
template class FEvent<MusicBar>;
template class FEventRegister<engine::Action<>>;
template class FEvent<engine::Action<>>;
template class FEventRegister<int32_t, GlobalEnum::NoteType>;
template class FEvent<int32_t, GlobalEnum::NoteType>;
template class FEventRegister<int32_t, GlobalEnum::ActorDir>;
template class FEvent<int32_t, GlobalEnum::ActorDir>;

std::array<FEventRegisterBase*, EventManager::kEventCount> EventManager::AllEvents() {
    // The array has kEventCount entries: one too many here does not compile, but one too few
    // leaves a null pointer at the end. Add a new event at its declared position and raise the
    // count with it.
    return {
        &OnLoadProgressNotity,
        &OnLoadingFinishNotity,
        &OnGameStart,
        &OnStartGesture,
        &OnGameEnd,
        &OnGamePause,
        &OnGameResume,
        &OnCreateCurMusicBar,
        &OnCreateNoteObj,
        &OnTouchNote,
        &OnTouchNoteLongResetCombe,
        &OnUpdateNote,
        &OnNoteDrop,
        &OnChangeLifeNum,
        &OnChangeScoreNum,
        &OnUpdateProgress,
        &OnDestroyAllNote,
        &OnStopAllNote,
        &OnResumeAllNote,
        &OnChangeActorSkin,
        &OnChangeFoodSkin,
        &OnTouchStarEntity,
        &UpdateBGSprite,
        &OnLoadingMusicProgressAddNotity,
        &OnPreviewFoodSkin,
        &OnPreviewActorSkin,
        &OnChangeSelectedActor,
        &OnUpdataMusicListRedPointNum,
        &OnUpdataMusicItem,
        &OnListenMusicItem,
        &OnUpdataCoin,
        &OnUpdateActorSkinPanel,
        &OnUpdateFoodSkinPanel,
        &UpdateSignBtn,
        &UpdateActorPanelRedPointNum,
        &UpdateFoodPanelRedPointNum,
        &OnUpdateCurSelectActor,
        &OnUpdateCurSelectFood,
        &OnUpDataNote,
        &ShowNextMusic,
        &ShowCoinNote,
        &OnGetCoin,
        &OnInitMusicItem,
        &OnBackHomePlaySpine,
        &OnRevive,
        &OnResetActorPos,
        &OnShowFps,
        &OnCloseFps,
        &OnBeginGame,
        &OnApplicationPauseNotity,
    };
}

}  // namespace DemoLogic
