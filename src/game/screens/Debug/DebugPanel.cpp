/*
 * Shows the frame-rate text it receives by event and lets four input fields change run values
 * while the game goes on. A first open subscribes to the events, fills the fields from GameDataMgr
 * and only then listens to them; an open while already open skips all that. Each edit then goes
 * through ParseNumber to a GameDataMgr setter, and text that is no number changes nothing. The
 * back key and the close event both end in Close.
 */
#include "screens/Debug/DebugPanel.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "assets/ComponentRegistry.h"
#include "core/EventManager.h"
#include "core/UIConst.h"
#include "gameplay/GameDataMgr.h"
#include "ui/UIManager.h"

namespace DemoLogic {

namespace {

// The format keeps six significant digits and drops trailing zeros: 7.50 shows as "7.5", 12 as
// "12".
std::string ValueText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

}  // namespace

void DebugPanelCtrl::BindWidgets(WidgetBinder& b) {
    b.Bind("Rect_Panel/Text_Fps", Text_Fps);
    b.Bind("Rect_Panel/ActorSpeedRow/ActorSpeedInputField", ActorSpeedInputField);
    b.Bind("Rect_Panel/MaxLimitRow/ActorMaxDirectionLimitInputField",
           ActorMaxDirectionLimitInputField);
    b.Bind("Rect_Panel/MinLimitRow/ActorMinDirectionLimitInputField",
           ActorMinDirectionLimitInputField);
    b.Bind("Rect_Panel/OffsetSpeedRow/OffsetSpeedInputField", OffsetSpeedInputField);
}

DebugPanel::DebugPanel(ParamPtr param) : UIPanel(UIConst::DebugPanel, std::move(param)) {}

std::optional<float> DebugPanel::ParseNumber(const std::string& text) {
    // from_chars reads the C locale's form only: a point, never a comma.
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    // from_chars refuses a leading plus, so it is skipped: " +1.5 " is trimmed to "+1.5" and read
    // as 1.5.
    if (begin < end && *begin == '+')
        ++begin;
    float value = 0;
    const auto [p, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    // The parse must reach the end, or "12a" would pass as 12 and "1,5" as 1. The finite check is
    // needed because from_chars also accepts "inf" and "nan".
    if (begin == end || ec != std::errc() || p != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void DebugPanel::ListenInputs(bool listen) {
    if (!m_Ctrl)
        return;
    using Handler = void (DebugPanel::*)(std::string);
    const std::pair<engine::InputField*, Handler> inputs[] = {
        {m_Ctrl->ActorSpeedInputField, &DebugPanel::OnActorSpeedInputField},
        {m_Ctrl->ActorMaxDirectionLimitInputField, &DebugPanel::OnActorMaxDirectionLimitInputField},
        {m_Ctrl->ActorMinDirectionLimitInputField, &DebugPanel::OnActorMinDirectionLimitInputField},
        {m_Ctrl->OffsetSpeedInputField, &DebugPanel::OnOffsetSpeedInputField},
    };
    // Both directions release first, so listening twice still leaves one connection per field, and
    // a call with false is the whole detach.
    m_Listeners.ReleaseAll();
    if (!listen)
        return;
    for (const auto& [field, handler] : inputs)
        if (field)
            m_Listeners +=
                field->onValueChanged.Connect(engine::Action<std::string>(this, handler));
}

void DebugPanel::OnBeforeOpen(const ParamPtr& /*param*/) {
    UIManager* ui = UIManager::Instance();
    // Noted before the open takes effect, so that OnOpen can tell a first open from a repeated
    // one.
    m_WasOpen = ui && ui->IsOpen(this);
}

void DebugPanel::OnOpen(const ParamPtr& /*param*/) {
    if (m_WasOpen)
        return;
    m_Ctrl->AutoRelease(EventManager::OnShowFps.Subscribe(
        engine::Action<std::string>(this, &DebugPanel::OnShowFps)));
    m_Ctrl->AutoRelease(
        EventManager::OnCloseFps.Subscribe(engine::Action<>(this, &DebugPanel::OnCloseFps)));
    // Filled before the fields are connected, and without notifying: an echo would send the
    // six-digit text back and round the value in force.
    ShowValues();
    ListenInputs(true);
}

void DebugPanel::ShowValues() {
    const GameDataMgr* game = GameDataMgr::Instance();
    const std::pair<engine::InputField*, float> values[] = {
        {m_Ctrl->ActorSpeedInputField, game->ActorMoveSpeed()},
        {m_Ctrl->ActorMaxDirectionLimitInputField, game->MaxDirectionLimit()},
        {m_Ctrl->ActorMinDirectionLimitInputField, game->MinDirectionLimit()},
        {m_Ctrl->OffsetSpeedInputField, game->offsetSpeed},
    };
    for (const auto& [field, value] : values)
        if (field)
            field->SetTextWithoutNotify(ValueText(value));
}

void DebugPanel::RemoveListeners() {
    ListenInputs(false);
}

void DebugPanel::Close(engine::Action<> callBack) {
    // The base close detaches the inputs before it runs `callBack`.
    UIBasePanel::Close(std::move(callBack));
}

bool DebugPanel::OnBackKey() {
    Close();
    return true;
}

void DebugPanel::OnShowFps(std::string fps) {
    if (m_Ctrl && m_Ctrl->Text_Fps)
        m_Ctrl->Text_Fps->text = std::move(fps);
}

void DebugPanel::OnCloseFps() {
    Close();
}

// Runs on each change of the text, so half-typed numbers apply too: typing 12.5 passes 1 and 12 on
// the way. A lone "-" or an emptied field keeps the last value. The three handlers below work the
// same way.
void DebugPanel::OnActorSpeedInputField(std::string arg0) {
    if (const auto v = ParseNumber(arg0))
        GameDataMgr::Instance()->OnChangeActorMoveSpeed(*v);
}

void DebugPanel::OnActorMaxDirectionLimitInputField(std::string arg0) {
    if (const auto v = ParseNumber(arg0))
        GameDataMgr::Instance()->OnChangeActorMaxDirectionLimit(*v);
}

void DebugPanel::OnActorMinDirectionLimitInputField(std::string arg0) {
    if (const auto v = ParseNumber(arg0))
        GameDataMgr::Instance()->OnChangeActorMinDirectionLimit(*v);
}

void DebugPanel::OnOffsetSpeedInputField(std::string arg0) {
    if (const auto v = ParseNumber(arg0))
        GameDataMgr::Instance()->OnChangeOffsetSpeed(*v);
}

}  // namespace DemoLogic
