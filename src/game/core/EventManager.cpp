/*
 * Gathers the addresses of the static events into one array, so they can be handled through their
 * common base without knowing their argument types. The bulk clear walks this array, so an event
 * left out would keep its handlers from one test to the next.
 */
#include "core/EventManager.h"

namespace DemoLogic {

std::array<FEventRegisterBase*, EventManager::kEventCount> EventManager::AllEvents() {
    // Must grow together with kEventCount: one entry too many does not compile, one too few leaves
    // a null last pointer that ClearAllForTests would dereference.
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

void EventManager::ClearAllForTests() {
    // Removers handed out earlier stay live: releasing one later also takes out an equal handler
    // subscribed since.
    for (FEventRegisterBase* e : AllEvents())
        e->ClearHandlers();
}

}  // namespace DemoLogic
