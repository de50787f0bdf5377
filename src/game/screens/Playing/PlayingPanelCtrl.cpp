/*
 * Fills the play screen controller's fields from two sources. The callback in Register reads the
 * lists and sprites out of the template's own fields, and BindWidgets looks up each single widget
 * by its object path. BindWidgets ends by checking the lists, so the template fields have to be
 * read before it runs for those checks to mean anything. A wrong count is logged and nothing more:
 * the list keeps the size it came with.
 */
#include "screens/Playing/PlayingPanelCtrl.h"

#include <string>

#include "engine/Log.h"
#include "gameplay/CheckStartInput.h"

namespace DemoLogic {
namespace {

// The screen shows three star places, six combo slots and up to five hearts
// (default_life 3 plus the two of the extra-hearts advertisement).
constexpr size_t kStarPlaces = 3;
constexpr size_t kComboSlots = 6;
constexpr size_t kHeartSlots = 5;

// A template because the checked lists hold different pointer types. Only the size is compared, so
// null entries pass unnoticed. A HeartList of 3, for example, logs that it "holds 3 entries, the
// screen expects 5", and code that indexes the list must still respect its real size.
template <class T>
void CheckCount(const std::vector<T>& list, size_t want, const char* field) {
    if (list.size() != want)
        engine::LogError(std::string("PlayingPanel: '") + field + "' holds " +
                         std::to_string(list.size()) + " entries, the screen expects " +
                         std::to_string(want) + " (resources/UI/PlayingPanel.json)");
}

}  // namespace

void PlayingPanelCtrl::BindWidgets(WidgetBinder& b) {
    b.Bind("Mask_Down", Mask_Down);
    // Each path spells out the nesting in the template, so renaming or moving an object there
    // needs the same edit here.
    b.Bind("NoneImageRect/Title/Image_ProgressBarBg/Image_ProgressBar", Image_ProgressBar);
    b.Bind("NoneImageRect/Title/Image_ProgressBarBg", Image_ProgressBarBg);
    b.Bind("NoneImageRect/TitleRect/Text_ScoreNum", Text_ScoreNum);
    b.Bind("NoneImageRect/Title/PauseBtn", PauseBtn);
    b.Bind("NoneImageRect/Title", Title);
    b.Bind("NoneImageRect/Down", Down);
    b.Bind("Panel_Revive", Panel_Revive);
    b.Bind("Panel_Revive/ReviveCard/NoThanksBtn", NoThanksBtn);
    b.Bind("Panel_Revive/ReviveCard/Image_ReviveCountDown/Text_ReviveCountDown",
           Text_ReviveCountDown);
    b.Bind("Panel_Revive/ReviveCard/Image_ReviveCountDown", Image_ReviveCountDown);
    b.Bind("Panel_Revive/ReviveCard/AdContinueInput", AdContinueInput);
    b.Bind("Panel_Revive/ReviveCard/AdContinueInput/ReviveBtn", ReviveBtn);
    b.Bind("Rect_Dialog_Lf", Rect_Dialog_Lf);
    b.Bind("Rect_Dialog_Rt", Rect_Dialog_Rt);
    b.Bind("Rect_Dialog_Lf/Text_Dialog_Lf", Text_Dialog_Lf);
    b.Bind("Rect_Dialog_Rt/Text_Dialog_Rt", Text_Dialog_Rt);
    b.Bind("Panel_Pause", Panel_Pause);
    b.Bind("Panel_Pause/PauseCard/MusicNameText", MusicNameText);
    b.Bind("Panel_Pause/PauseCard/ResumeBtn", ResumeBtn);
    b.Bind("Panel_Pause/PauseCard/HomeBtn", HomeBtn);
    b.Bind("Panel_Resume", Panel_Resume);
    b.Bind("StartBtnTest", StartBtnTest);
    b.Bind("Panel_Resume/CheckStartInput", CheckStartInput);
    b.Bind("Panel_Resume/AdCheckStartInput", AdCheckStartInput);
    b.Bind("NoneImageRect/TitleRect", TitleRect);
    b.Bind("NoneImageRect/ContentRect", ContentRect);
    b.Bind("NoneImageRect", NoneImageRect);
    CheckCount(StarImageList, kStarPlaces, "StarImageList");
    CheckCount(StarImageBgList, kStarPlaces, "StarImageBgList");
    CheckCount(ComboImageList, kComboSlots, "ComboImageList");
    CheckCount(HeartBgList, kHeartSlots, "HeartBgList");
    CheckCount(HeartList, kHeartSlots, "HeartList");
    // The number of pictures is free, unlike the lists above, so only an empty list is reported.
    if (ComboSpriteList.empty())
        engine::LogError("PlayingPanel: 'ComboSpriteList' is empty; catches show no picture");
}

// Has to run before a template that names "PlayingPanelCtrl" is loaded. The callback captures
// nothing and works on the instance passed in, so one registration serves every panel created.
void PlayingPanelCtrl::Register() {
    engine::ComponentRegistry::Register<PlayingPanelCtrl>(
        "PlayingPanelCtrl", [](PlayingPanelCtrl& c, engine::TemplateFields& f) {
            BindFlags(c, f);
            f.References("StarImageList", c.StarImageList);
            f.References("StarImageBgList", c.StarImageBgList);
            f.References("ComboImageList", c.ComboImageList);
            f.Read("ComboSpriteList", c.ComboSpriteList);
            f.References("HeartBgList", c.HeartBgList);
            f.References("HeartList", c.HeartList);
            f.References("RectList_Lf", c.RectList_Lf);
            f.References("RectList_Rt", c.RectList_Rt);
            f.References("RectList_Up", c.RectList_Up);
        });
}

}  // namespace DemoLogic
