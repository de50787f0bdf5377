/*
 * Turns the progress increments of one song's load into a bar and a percentage, and animates the
 * pop-up in and out. OnOpen subscribes and resets the display, then runs the open action; the
 * progress handler adds up the increments and calls Close once they reach 1. Close plays the last
 * fill, the close action and the shrink as one sequence. While that runs m_Closing is set, so late
 * increments are dropped and a second Close only waits for the first.
 */
#include "screens/Loading/LoadingMusicPanel.h"

#include "core/EventManager.h"
#include "core/Tools.h"
#include "core/UIConst.h"
#include "screens/Loading/LoadingPanel.h"
#include "ui/PopIn.h"
#include "ui/RectTransform.h"
#include "ui/UIManager.h"
#include "ui/UiTween.h"

namespace DemoLogic {

LoadingMusicPanel::LoadingMusicPanel(ParamPtr param)
    : UIPanel(UIConst::LoadingMusicPanel, std::move(param)) {}

LoadingMusicPanel* LoadingMusicPanel::Show(const std::string& musicName,
                                           engine::Action<> openAction,
                                           engine::Action<> closeAction) {
    UIManager* ui = UIManager::Instance();
    if (!ui)
        return nullptr;
    return ui->OpenPanel<LoadingMusicPanel>(std::make_shared<LoadingMusicPanelParm>(
        musicName, std::move(openAction), std::move(closeAction)));
}

void LoadingMusicPanel::OnOpen(const ParamPtr& param) {
    m_Param = std::dynamic_pointer_cast<LoadingMusicPanelParm>(param);
    PopIn(m_Ctrl->Rect_Panel, vec, m_Closing, kPopSeconds);
    m_Ctrl->AutoRelease(EventManager::OnLoadingMusicProgressAddNotity.Subscribe(
        engine::Action<float>(this, &LoadingMusicPanel::OnLoadingMusicProgressAddNotity)));
    // Every load counts from nothing, whatever the last one reached.
    m_ProgressNum = 0;
    // A fill tween left from an earlier close would go on writing fillAmount over the reset.
    engine::Tween::Kill(m_Ctrl->ProgressBarImage);
    m_Ctrl->ProgressBarImage->fillAmount = 0;
    m_Ctrl->ProgressNumText->text = "0%";
    m_Ctrl->MusicNameText->text = m_Param ? m_Param->MusicName : std::string();
    // Comes last because the work may report at once: the subscription and the zeroed sum must be
    // in place by then.
    if (m_Param)
        Tools::Notify(m_Param->OpenAction);
}

void LoadingMusicPanel::OnLoadingMusicProgressAddNotity(float progressAddNum) {
    if (m_Closing || !m_Ctrl)
        return;
    // Increments, not totals: 0.25 and then 0.5 show "75.00%", and another 0.25 reaches 1 and
    // closes.
    m_ProgressNum += progressAddNum;
    if (m_ProgressNum >= 1) {
        Close();
        return;
    }
    m_Ctrl->ProgressNumText->text = LoadingPanel::FormatProgress(m_ProgressNum);
    m_Ctrl->ProgressBarImage->fillAmount = m_ProgressNum;
}

void LoadingMusicPanel::Close(engine::Action<> callBack) {
    UIManager* ui = UIManager::Instance();
    if (!m_Ctrl || !ui || !ui->IsOpen(this)) {
        UIBasePanel::Close(std::move(callBack));
        return;
    }
    if (m_Closing) {
        AwaitClose(std::move(callBack));
        return;
    }
    m_Ctrl->ProgressNumText->text = "99%";
    engine::Transform* body = m_Ctrl->Rect_Panel;
    engine::Tween::Kill(body);
    auto seq = engine::Tween::NewSequence();
    seq->Append(engine::UiTween::FillAmount(m_Ctrl->ProgressBarImage, 1, kFillSeconds));
    // Runs 0.5 s into the close, with the 0.3 s shrink still to come.
    seq->AppendCallback(engine::Action<>([this] {
        if (m_Param)
            Tools::Notify(m_Param->CloseAction);
    }));
    seq->Append(engine::Tween::Scale(body, 0.0f, kPopSeconds));
    seq->AppendCallback(engine::Action<>([this, callBack] {
        // Cleared before the base close. The base method is named outright because this class's
        // Close would find the panel open with no close running, and start the animation over.
        m_Closing = nullptr;
        UIBasePanel::Close(callBack);
    }));
    m_Closing = seq;
}

}  // namespace DemoLogic
