/*
 * Measures how late or early the player taps against what is heard, and stores that as the audio
 * offset. Opening the popup silences the main tune, loops the beat clip and draws the state. From
 * then on the controller's Update drives Tick, which passes new taps to OnTap; the position of the
 * playing beat goes into CalibrationTaps, and the tap that completes the set saves the result.
 * ShowState draws from the taps and the stored offset, so both must change before it runs.
 */
#include "screens/Calibration/CalibrationPanel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/AudioResources.h"
#include "audio/EffectsAudioMgr.h"
#include "core/GlobalEnum.h"
#include "core/Tools.h"
#include "data/AudioOffsetSetting.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "gameplay/GameDataMgr.h"
#include "screens/Main/UiMainPanel.h"
#include "ui/PopIn.h"
#include "ui/UIManager.h"
#include "ui/UIWidgets.h"

namespace DemoLogic {

namespace {

// Only positive values need a sign added: 15 gives "+15 ms", 0 gives "0 ms", and -15 brings its
// own minus.
std::string SignedMs(int ms) {
    // Appended, not "+" + string: GCC's -O3 misreads that insert as overlapping.
    std::string text = ms > 0 ? "+" : "";
    text += std::to_string(ms);
    text += " ms";
    return text;
}

}  // namespace

// Folds the time into a signed distance from the nearest beat, from minus half a beat up to but
// not including plus half. With 0.5 s beats, 1.03 leaves 0.03 (late); 1.46 leaves 0.46, past the
// half at 0.25, and becomes -0.04 (early). A zero beat or an infinite time is refused because fmod
// would return NaN, which would upset the sort in OffsetMs.
bool CalibrationTaps::Tap(double heard) {
    if (Done() || !(m_Beat > 0) || !std::isfinite(heard))
        return false;
    double d = std::fmod(heard, m_Beat);
    if (d < 0)
        d += m_Beat;
    if (d >= m_Beat / 2)
        d -= m_Beat;
    m_Deltas.push_back(d);
    return true;
}

int CalibrationTaps::OffsetMs() const {
    if (m_Deltas.empty())
        return 0;
    // The first taps find the beat; the last ones show where the player hears it.
    const std::size_t n = std::min<std::size_t>(m_Deltas.size(), kCounted);
    std::vector<double> last(m_Deltas.end() - static_cast<std::ptrdiff_t>(n), m_Deltas.end());
    std::sort(last.begin(), last.end());
    // An even count averages the two middle values: with 12 taps these are entries 5 and 6, so
    // 0.030 and 0.034 give 0.032 s, or 32 ms before clamping. One stray tap barely moves the
    // result.
    const double median = n % 2 == 1 ? last[n / 2] : (last[n / 2 - 1] + last[n / 2]) / 2;
    return AudioOffsetSetting::Clamp(static_cast<int>(std::lround(median * 1000.0)));
}

void CalibrationPanelCtrl::BindWidgets(WidgetBinder& b) {
    b.Bind("TapArea", TapArea);
    b.Bind("Rect_Panel", Rect_Panel);
    b.Bind("Rect_Panel/Btn_Close", Btn_Close);
    b.Bind("Rect_Panel/Btn_Retry", Btn_Retry);
    b.Bind("Rect_Panel/Btn_Reset", Btn_Reset);
    b.Bind("Rect_Panel/Image_BeatMarker", Image_BeatMarker);
    b.Bind("Rect_Panel/ProgressBack/Image_Progress", Image_Progress);
    b.Bind("Rect_Panel/Text_Progress", Text_Progress);
    b.Bind("Rect_Panel/Text_Offset", Text_Offset);
    b.Bind("Rect_Panel/Text_Result", Text_Result);
}

void CalibrationPanelCtrl::Update() {
    if (panel)
        panel->Tick();
}

CalibrationPanel::CalibrationPanel(ParamPtr param) : UIPopup(kName, std::move(param)) {}

void CalibrationPanel::ListenButtons(bool listen) {
    ListenClicks<CalibrationPanel>(this,
                                   {
                                       {m_Ctrl->Btn_Close, &CalibrationPanel::OnCloseBtn},
                                       {m_Ctrl->Btn_Retry, &CalibrationPanel::OnRetryBtn},
                                       {m_Ctrl->Btn_Reset, &CalibrationPanel::OnResetBtn},
                                   },
                                   listen);
}

void CalibrationPanel::RemoveListeners() {
    if (m_Ctrl)
        ListenButtons(false);
}

void CalibrationPanel::OnOpen(const ParamPtr& param) {
    m_Ctrl->panel = this;
    RemoveListeners();
    ListenButtons(true);
    PopIn();
    m_Taps.Clear();
    // The beat must be heard alone.
    if (EffectsAudioMgr* effects = EffectsAudioMgr::Instance())
        effects->StopLoopClip(GameDataMgr::Instance()->UiMainPanelBgmPath);
    StartBeat();
    ShowState();
}

void CalibrationPanel::StartBeat() {
    // A loaded clip and the source are kept for later opens; a failed load leaves the clip null,
    // so the next open tries again. Without a clip no source is made, BeatTime stays empty and
    // taps are ignored.
    if (!m_BeatClip) {
        m_BeatClip = engine::AudioResources::Load(kBeatSound);
        if (!m_BeatClip)
            engine::LogError(std::string("CalibrationPanel: no beat sound ") + kBeatSound +
                             "; taps cannot be measured");
    }
    if (!m_BeatClip || !PanelRoot())
        return;
    if (!m_Beat)
        m_Beat = engine::Ref<engine::AudioSource>(PanelRoot()->AddComponent<engine::AudioSource>());
    m_Beat->SetClip(m_BeatClip);
    m_Beat->SetLoop(true);
    m_Beat->SetVolume(1.0f);
    m_Beat->Play();
}

void CalibrationPanel::StopBeat() {
    if (m_Beat)
        m_Beat->Stop();
}

std::optional<double> CalibrationPanel::BeatTime() const {
    // While the device is awaited, a position would match nothing the player hears, so taps in
    // that gap are dropped and do not count towards the 16.
    if (!m_Beat || !m_Beat->isPlaying() || m_Beat->awaitingDevice())
        return std::nullopt;
    return m_Beat->heardTime();
}

bool CalibrationPanel::IsTapOnArea(engine::Vector2 screen) const {
    // Whatever lies on top takes the touch: the buttons keep theirs.
    const auto hits = engine::EventSystem::RaycastAll(screen);
    return !hits.empty() && hits.front().gameObject == m_Ctrl->TapArea;
}

void CalibrationPanel::Tick() {
    UIManager* ui = UIManager::Instance();
    if (!m_Ctrl || Closing() || !ui || !ui->IsOpen(this))
        return;
    for (const engine::Touch& touch : engine::Input::Touches())
        // A thumb key is a tap wherever its touch lands: it presses no button.
        if (touch.phase == engine::TouchPhase::Began &&
            (touch.type == engine::TouchType::Indirect || IsTapOnArea(touch.position)))
            OnTap();
    // The marker jumps on each beat and settles; the bar's first beat jumps higher.
    float scale = 1.0f;
    if (const auto t = BeatTime()) {
        // The phase runs from 0 to 1 within a beat. The scale starts at 1.45 on the first beat of
        // four and at 1.3 on the others, and the exponential shrinks the extra to about 3% of
        // itself by mid-beat. With no beat heard the marker rests at 1.
        const double phase = std::fmod(*t, kBeatSeconds) / kBeatSeconds;
        const bool barStart = std::fmod(*t, 4 * kBeatSeconds) < kBeatSeconds;
        scale += static_cast<float>((barStart ? 0.45 : 0.3) * std::exp(-7.0 * phase));
    }
    if (m_Ctrl->Image_BeatMarker)
        m_Ctrl->Image_BeatMarker->SetLocalScale({scale, scale, 1});
}

void CalibrationPanel::OnTap() {
    const auto t = BeatTime();
    if (!t || !m_Taps.Tap(*t))
        return;
    // Reached once per round: further taps are refused above, so the offset is saved on the 16th
    // tap alone, and a round given up early leaves the stored one as it was.
    if (m_Taps.Done()) {
        const int ms = m_Taps.OffsetMs();
        AudioOffsetSetting::Save(ms);
        Tools::Debug(GlobalEnum::DebugColor::Green, "audio offset calibrated: " + SignedMs(ms));
    }
    ShowState();
}

void CalibrationPanel::ShowState() {
    if (!m_Ctrl)
        return;
    const int count = m_Taps.Count();
    // The stored offset, not a running median: during a round Text_Offset shows the value in
    // force.
    const int ms = AudioOffsetSetting::Ms();
    if (m_Ctrl->Image_Progress)
        m_Ctrl->Image_Progress->fillAmount =
            static_cast<float>(count) / static_cast<float>(CalibrationTaps::kTaps);
    if (m_Ctrl->Text_Progress)
        m_Ctrl->Text_Progress->text = m_Taps.Done() ? "All 16 taps in"
                                                    : "Tap " + std::to_string(count) + " of " +
                                                          std::to_string(CalibrationTaps::kTaps);
    if (m_Ctrl->Text_Offset)
        m_Ctrl->Text_Offset->text = SignedMs(ms);
    if (m_Ctrl->Text_Result) {
        std::string line = "Your offset now";
        if (m_Taps.Done())
            line = ms == 0  ? "Saved: the notes fall on the beat"
                   : ms > 0 ? "Saved: the notes fall " + std::to_string(ms) + " ms later"
                            : "Saved: the notes fall " + std::to_string(-ms) + " ms earlier";
        m_Ctrl->Text_Result->text = line;
    }
}

// Starts a new round but keeps the stored offset until 16 new taps are in.
void CalibrationPanel::OnRetryBtn(engine::PointerEventData* /*e*/) {
    m_Taps.Clear();
    ShowState();
}

void CalibrationPanel::OnResetBtn(engine::PointerEventData* /*e*/) {
    AudioOffsetSetting::Save(0);
    // A finished round must go too, or ShowState would still announce a saved calibration.
    m_Taps.Clear();
    ShowState();
}

void CalibrationPanel::OnCloseBtn(engine::PointerEventData* /*e*/) {
    Close();
}

bool CalibrationPanel::OnBackKey() {
    Close();
    return true;
}

void CalibrationPanel::OnPopOut() {
    StopBeat();
    UIManager* ui = UIManager::Instance();
    // Opened over the main screen, its tune comes back.
    if (auto* home = ui->GetPanel<UiMainPanel>(); home && ui->IsOpen(home))
        if (EffectsAudioMgr* effects = EffectsAudioMgr::Instance())
            effects->Play(GameDataMgr::Instance()->UiMainPanelBgmPath, true, 1, nullptr);
}

}  // namespace DemoLogic
