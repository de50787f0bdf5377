#pragma once
// A minimal game scene for panel tests: a UI camera, the shared mask, the
// open and closed panel roots and the manager, plus panel templates written
// to a throw-away resource folder.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "World.h"
#include "core/GameLayers.h"
#include "core/ResourcesLoader.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "platform/assets/TempResources.h"
#include "tween/Tween.h"
#include "ui/RectTransform.h"
#include "ui/UIBasePanel.h"
#include "ui/UIManager.h"
#include "ui/UIWidgets.h"
#include "ui/UiComponents.h"

namespace uitest {

/// Controller of the test panels: one close button.
class TestPanelCtrl : public DemoLogic::UIBasePanelCtrl {
  public:
    DemoLogic::UIButton* Button_Close = nullptr;
    void BindWidgets(DemoLogic::WidgetBinder& b) override { b.Bind("Button_Close", Button_Close); }
};

/// Panel N of the tests; its template is "Panel<N>". Its close button closes it.
template <int N>
class TestPanel : public DemoLogic::UIBasePanel {
  public:
    explicit TestPanel(ParamPtr param)
        : UIBasePanel("Panel" + std::to_string(N), std::move(param)) {}

    int ownOpens = 0;
    int closeClicks = 0;
    /// Run by the close button after the panel closed.
    engine::Action<> afterClose;
    /// Above 0: closing shrinks the panel for that long first.
    float closeSeconds = 0;

  protected:
    void OnOpen(const ParamPtr& param) override {
        UIBasePanel::OnOpen(param);
        ++ownOpens;
        Ctrl<TestPanelCtrl>()->Button_Close->onClick += engine::Action<>(this, &TestPanel::OnClose);
    }
    void InitCloseTween() override {
        UIBasePanel::InitCloseTween();
        if (closeSeconds > 0)
            AppendCloseTween(engine::Tween::Scale(PanelTransform(), 0.5f, closeSeconds));
    }
    // Every copy goes: an open of an open panel adds the listener again.
    void RemoveListeners() override {
        Ctrl<TestPanelCtrl>()->Button_Close->onClick.RemoveAll(
            engine::Action<>(this, &TestPanel::OnClose));
    }

  private:
    void OnClose() {
        ++closeClicks;
        Close(afterClose);
    }
};

/// The scene pieces the panel manager is wired to: a UI camera, the open and
/// closed panel roots with the shared mask, and the manager itself, woken only
/// once its references are in, as a scene file would.
struct PanelScene {
    engine::Camera* camera = nullptr;
    engine::Transform* root2D = nullptr;
    engine::Transform* rootDis = nullptr;
    engine::Image* mask = nullptr;
    DemoLogic::UIManager* mgr = nullptr;

    static PanelScene Build(const char* name2D, const char* nameDis) {
        PanelScene s;
        s.camera = engine::GameObject::Create("UICamera")->AddComponent<engine::Camera>();
        s.root2D = engine::GameObject::CreateWith<engine::RectTransform>(name2D)->transform();
        s.rootDis = engine::GameObject::CreateWith<engine::RectTransform>(nameDis)->transform();
        s.mask = engine::GameObject::CreateWith<engine::RectTransform>("Mask", s.rootDis)
                     ->AddComponent<engine::Image>();
        engine::GameObject* mgrObj =
            engine::GameObject::CreateWith<engine::RectTransform>("UIManager");
        mgrObj->SetActive(false);
        s.mgr = mgrObj->AddComponent<DemoLogic::UIManager>();
        s.mgr->m_UICamera = engine::Ref<engine::Camera>(s.camera);
        s.mgr->m_Mask = engine::Ref<engine::Image>(s.mask);
        s.mgr->m_2DUIRoot = s.root2D;
        s.mgr->m_DisUIRoot = s.rootDis;
        mgrObj->SetActive(true);
        return s;
    }
};

class PanelFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::SetConsoleToStdout(false);
        m_Console = engine::AddConsoleSink([this](const std::string& l) { console.push_back(l); });
        engine::Screen::SetSize(1024, 2048);
        eng = std::make_unique<engine::World>(DemoLogic::GameEngineConfig());
        res = std::make_unique<testres::TempResources>();
        log = std::make_unique<testres::LogCatcher>();
        DemoLogic::RegisterUiComponents();
        DemoLogic::UIBasePanelCtrl::Register<TestPanelCtrl>("TestPanelCtrl");
        DemoLogic::ResourcesLoader::Instance();

        const PanelScene scene = PanelScene::Build("2DUIRoot", "DisUIRoot");
        camera = scene.camera;
        root2D = scene.root2D;
        rootDis = scene.rootDis;
        mask = scene.mask;
        mgr = scene.mgr;
    }
    void TearDown() override {
        log.reset();
        res.reset();
        eng.reset();
        engine::Screen::SetSize(1080, 2160);
        engine::RemoveConsoleSink(m_Console);
        engine::SetConsoleToStdout(true);
    }

    /// Writes template "Panel<n>" with controller flags `flags` (a JSON
    /// fragment like R"("m_Mask": true)"); `withButton` false leaves out the
    /// close button.
    void WritePanel(int n, const std::string& flags = "", bool withButton = true) const {
        const std::string button =
            R"({"name": "Button_Close",
                "transform": {"type": "RectTransform", "sizeDelta": [200, 100]},
                "components": [{"type": "Image"}, {"type": "UIButton"}]})";
        res->Write("UI/Panel" + std::to_string(n) + ".json",
                   R"({"name": "Panel)" + std::to_string(n) + R"(",
                       "transform": {"type": "RectTransform", "anchorMin": [0, 0],
                                     "anchorMax": [1, 1]},
                       "components": [{"type": "Canvas"},
                                      {"type": "TestPanelCtrl")" +
                       (flags.empty() ? "" : ", " + flags) + R"(}],
                       "children": [)" +
                       (withButton ? button : "") + "]}");
    }

    void Frame() { eng->RunFrame(1.0f / 60); }
    void Tap(engine::Vector2 screen) {
        engine::Input::InjectTouchDown(0, screen);
        Frame();
        engine::Input::InjectTouchUp(0, screen);
        Frame();
    }
    template <class T>
    T* OpenLoaded() {
        T* p = mgr->OpenPanel<T>();
        Frame();
        return p;
    }
    bool ConsoleHas(const std::string& needle) const {
        for (const auto& l : console)
            if (l.find(needle) != std::string::npos)
                return true;
        return false;
    }

    std::unique_ptr<engine::World> eng;
    std::unique_ptr<testres::TempResources> res;
    std::unique_ptr<testres::LogCatcher> log;
    engine::Camera* camera = nullptr;
    engine::Transform* root2D = nullptr;
    engine::Transform* rootDis = nullptr;
    engine::Image* mask = nullptr;
    DemoLogic::UIManager* mgr = nullptr;
    std::vector<std::string> console;

  private:
    int m_Console = 0;
};

}  // namespace uitest
