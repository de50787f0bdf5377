#pragma once
// The audio calibration: a steady beat with a pulsing marker; the player taps
// (a touch, the mouse, or a key) on 16 beats, and the median of the last 12
// taps against the beat as heard becomes the audio offset, shown and saved.

#include <memory>
#include <optional>
#include <vector>

#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "engine/Math.h"
#include "tween/Tween.h"
#include "ui/EventSystem.h"
#include "ui/RectTransform.h"
#include "ui/UIBasePanelCtrl.h"
#include "ui/UIPopup.h"

namespace DemoLogic {

class UIButton;
class CalibrationPanel;

/// Taps against a steady beat, in seconds of the beat's own clock.
class CalibrationTaps {
  public:
    static constexpr int kTaps = 16;
    static constexpr int kCounted = 12;

    explicit CalibrationTaps(double beatSeconds) : m_Beat(beatSeconds) {}

    /// Records a tap at `heard` seconds of the beat as heard; the tap counts
    /// against the nearest beat. Ignored (false) once 16 taps are in.
    bool Tap(double heard);
    void Clear() { m_Deltas.clear(); }
    int Count() const { return static_cast<int>(m_Deltas.size()); }
    bool Done() const { return Count() >= kTaps; }
    /// The median of the last 12 taps against their beats, in whole
    /// milliseconds (positive: late), within the offset's range.
    int OffsetMs() const;

  private:
    double m_Beat;
    std::vector<double> m_Deltas;
};

/// The widgets of resources/UI/CalibrationPanel.json; owned by the panel's root.
/// It also gives the panel its frames.
class CalibrationPanelCtrl : public UIBasePanelCtrl {
  public:
    engine::GameObject* TapArea = nullptr;
    engine::RectTransform* Rect_Panel = nullptr;
    UIButton* Btn_Close = nullptr;
    UIButton* Btn_Retry = nullptr;
    UIButton* Btn_Reset = nullptr;
    engine::RectTransform* Image_BeatMarker = nullptr;
    engine::Image* Image_Progress = nullptr;
    engine::Text* Text_Progress = nullptr;
    engine::Text* Text_Offset = nullptr;
    engine::Text* Text_Result = nullptr;

    CalibrationPanel* panel = nullptr;

    void BindWidgets(WidgetBinder& b) override;

  protected:
    void Update() override;
};

class CalibrationPanel : public UIPopup<CalibrationPanelCtrl> {
  public:
    static constexpr const char* kName = "CalibrationPanel";
    /// The beat: Audio/1016 is a bar of four at 120 bpm.
    static constexpr const char* kBeatSound = "Audio/1016";
    static constexpr double kBeatSeconds = 0.5;

    explicit CalibrationPanel(ParamPtr param);

    bool OnBackKey() override;

    void OnCloseBtn(engine::PointerEventData* e);
    void OnRetryBtn(engine::PointerEventData* e);
    void OnResetBtn(engine::PointerEventData* e);

    /// Once a frame while open: the marker's pulse and the taps of the frame.
    void Tick();
    /// A tap now, against the beat as heard.
    void OnTap();

    CalibrationPanelCtrl* CtrlView() const { return m_Ctrl; }
    const CalibrationTaps& Taps() const { return m_Taps; }
    /// Seconds of the beat loop as heard; nullopt until the beat is heard.
    std::optional<double> BeatTime() const;

  protected:
    void OnOpen(const ParamPtr& param) override;
    void RemoveListeners() override;
    void OnPopOut() override;

  private:
    void ListenButtons(bool listen);
    void StartBeat();
    void StopBeat();
    void ShowState();
    bool IsTapOnArea(engine::Vector2 screen) const;

    CalibrationTaps m_Taps{kBeatSeconds};
    std::shared_ptr<engine::AudioClip> m_BeatClip;
    engine::Ref<engine::AudioSource> m_Beat;
};

}  // namespace DemoLogic
