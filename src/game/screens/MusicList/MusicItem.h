#pragma once
// One row of the song list: a song locked or unlocked, its stars and best
// score, a red point while it is new, and the buttons to preview it, choose it
// or unlock it with a rewarded advertisement. Rows are re-bound to other songs
// as the list scrolls, so OnInit leaves nothing of the previous song behind.

#include <memory>
#include <string>
#include <vector>

#include "audio/AudioClip.h"
#include "core/FEvent.h"
#include "data/MusicData.h"
#include "engine/Connection.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "tween/Tween.h"
#include "ui/Graphic.h"
#include "ui/RectTransform.h"
#include "ui/ScrollRect.h"

namespace DemoLogic {

class UIButton;

class MusicItem : public engine::Cloneable<MusicItem> {
  public:
    MusicItem() = default;
    /// A copy starts unbound: its widgets and handlers are its own, found when it wakes.
    MusicItem(const MusicItem& other);
    ~MusicItem() override;

    // Widgets, found by name under the row's root when the row wakes.
    engine::GameObject* Image_RedPoint = nullptr;
    engine::Text* Text_SongName_Unlock = nullptr;
    engine::ContentSizeFitter* SizeFitter_SongName_Unlock = nullptr;
    engine::RectTransform* Mask_SongName_Unlock = nullptr;
    engine::Text* BestScoreText = nullptr;
    engine::GameObject* UnlockState = nullptr;
    UIButton* PlayBtn = nullptr;
    UIButton* ListenBtn = nullptr;
    std::vector<engine::Image*> Image_StarList;
    engine::Image* Icon_Crown = nullptr;
    engine::GameObject* LockState = nullptr;
    engine::GameObject* Image_SelectedBg = nullptr;
    UIButton* AdPlayBtn = nullptr;
    engine::ContentSizeFitter* SizeFitter_SongName_Lock = nullptr;
    engine::RectTransform* Mask_SongName_Lock = nullptr;
    engine::Text* Text_SongName_Lock = nullptr;

    /// The song shown; id 0 until the first bind.
    MusicData data;
    /// The preview audio this row loaded (kept across binds of the same song).
    std::shared_ptr<engine::AudioClip> clip;
    engine::Color darkColor;
    engine::Color lightColor;
    engine::SequencePtr m_MusicName_Lock_Sq;
    engine::SequencePtr m_MusicName_Unlock_Sq;

    /// Binds the row to `musicData` (null: refresh the current song from the player record).
    void OnInit(const MusicData* musicData);
    void SetCurSelected(int32_t curId);
    void OnUpdataMusicItemSelected(int32_t id);
    void RedPoint();
    void OnPlayBtn();
    void OnAdPlayBtn();
    void ADReward();
    void OnListenBtn();
    void LoadingAuditionMusicData(int32_t id);

    bool HasSong() const { return m_Bound; }

  protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    bool BindWidgets();
    /// Slides a name wider than its window, endlessly; a name that fits stays put.
    void SlideName(engine::Text* label, engine::ContentSizeFitter* fitter,
                   engine::RectTransform* window, engine::SequencePtr& seq);
    /// Opens the song-loading pop-up for this row's song; `unlock` also unlocks
    /// it once the list has closed.
    void ChooseSong(bool unlock);
    void OnPlayClick();
    void OnAdPlayClick();
    void OnListenClick();

    bool m_Bound = false;
    bool m_Woken = false;
    /// The empty-star slots' art: the template's, and a light one that reads on
    /// the highlighted row.
    engine::SpritePtr m_SlotArt, m_SlotArtLit;
    /// The row's three clicks and two events, released when it is destroyed.
    engine::ConnectionList m_Connections;
};

/// Previews still loading stay silent when their audio arrives (a song was
/// chosen or the list closed).
void ForgetPendingPreviews();
/// Numbers a new preview request: only the latest one plays when its audio arrives.
int BeginPreviewRequest();
bool IsLatestPreviewRequest(int request);

}  // namespace DemoLogic
