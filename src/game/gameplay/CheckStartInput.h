#pragma once
// The two-thumb start gesture: both fingers sliding at once starts play, or
// first shows a rewarded advertisement. While shown it animates two thumb
// pictures as a hint.

#include <string>

#include "engine/Action.h"
#include "engine/Object.h"
#include "tween/Tween.h"

namespace engine {
class RectTransform;
}

namespace DemoLogic {

class CheckStartInput : public engine::Component {
  public:
    /// 0: the gesture starts play; other values show a rewarded advertisement first.
    int CheckStartType = 0;
    /// The advertisement scene passed to the ads bridge.
    std::string AdScenes = "unlock_next";
    /// Analytics event logged when the advertisement path is taken.
    std::string LogEvent = "Click_AD_Revive";
    engine::Action<> RewardVideoStartAction;
    engine::Action<> RewardFinishAction;
    engine::Action<> RewardFailAction;
    /// The thumb pictures of the hint animation; supplied by the template.
    engine::RectTransform* Image_Lf = nullptr;
    engine::RectTransform* Image_Rt = nullptr;

    /// The gesture has fired since the widget was last shown.
    bool IsTriggered() const { return m_IsTriggered; }
    void StartInput();

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    void ResetPictures();
    /// Where the network-error pop-up opens once the loading screens provide it.
    void OpenNetworkErrorPanel();

    bool m_IsTriggered = false;
    engine::SequencePtr m_Sequence;
};

}  // namespace DemoLogic
