/*
 * Loads the real game scene once per test and hands the tests its root, spawner and cats, along
 * with helpers to set a song, a chart or a segment length. A test prepares the chart, broadcasts
 * the begin event and then steps frames by hand, so timing does not depend on the machine.
 */
#pragma once
// The game scene with its spawner, cats and pools, a food skin and a song at
// 120 bpm, run headless at 60 frames per second.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "World.h"
#include "assets/Resources.h"
#include "assets/Template.h"
#include "core/EventManager.h"
#include "core/GameLayers.h"
#include "core/ObjectPoolMgr.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "gameplay/Actor.h"
#include "gameplay/ActorCtrl.h"
#include "gameplay/EntityCtrl.h"
#include "gameplay/FoodSkinObjData.h"
#include "gameplay/GameDataMgr.h"
#include "gameplay/GameRoot.h"
#include "gameplay/LongNoteEntity.h"
#include "gameplay/NoteEntities.h"
#include "screens/GameComponents.h"

namespace DemoLogic {

class PlayFieldTest : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override {
        engine::SetLogToStderr(false);
        // The sink writes into this fixture, so its id is kept and TearDown() removes it before
        // the fixture goes away.
        m_LogSink = engine::AddLogSink(
            [this](engine::LogLevel, const std::string& line) { logs.push_back(line); });
        m_ConsoleSink = engine::AddConsoleSink([](const std::string&) {});
        // Component types and the skin loader have to be known before the scene and the skin are
        // loaded by name.
        RegisterGameComponents();
        FoodSkinObjData::RegisterResourceLoader();
        engine::Screen::SetSize(1024, 2048);
        SetSong(120);
        // A failed assertion here skips the test body, while TearDown() still runs.
        ASSERT_FALSE(engine::LoadScene("Scenes/Game").empty());
        root = GameRoot::Instance();
        ASSERT_TRUE(root && root->EntityCtrl && root->ActorCtrl);
        // Switched off before the first frame runs below.
        root->RunStartUp = false;
        spawner = root->EntityCtrl;
        cats = root->ActorCtrl;
        skin = engine::Resources::Load<FoodSkinObjData>("FoodSkinData/6001");
        ASSERT_TRUE(skin);
        spawner->CurFoodSkinObjData = skin;
        Frames(1);
    }
    void TearDown() override {
        engine::RemoveLogSink(m_LogSink);
        engine::RemoveConsoleSink(m_ConsoleSink);
        engine::SetLogToStderr(true);
    }

    static void SetSong(float bpm) {
        MusicData song;
        song.id = 1;
        song.bpm = bpm;
        GameDataMgr::Instance()->OnChangeCurPlayMusicData(song);
    }
    // Without `e` the note ends where it starts, as single food does; long food passes its own
    // end. Times are in milliseconds, so Bar(4, 1, 2500, 4, 3000) is 500 ms long in lane 4.
    static MusicBar Bar(int id, int t, int s, int l, int e = -1) {
        MusicBar b;
        b.id = id;
        b.t = t;
        b.s = s;
        b.e = e < 0 ? s : e;
        b.l = l;
        return b;
    }
    static void SetChart(const std::vector<MusicBar>& bars) {
        // Written out as text and read back, so a test chart passes the same filtering and sorting
        // as a loaded one.
        GameDataMgr::Instance()->SetCurMusicBarList(MusicBar::WriteChart(bars));
    }
    /// A copy of the skin in use with another segment length.
    void UseSegmentLength(float cut) {
        // The loaded skin may be shared, so the length is changed on a copy.
        auto copy = std::make_shared<FoodSkinObjData>(*skin);
        copy->LongNoteCut = cut;
        spawner->CurFoodSkinObjData = copy;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.RunFrame(kFrame);
    }
    bool Logged(const std::string& text) const {
        for (const auto& l : logs)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }

    engine::World engine{DemoLogic::GameEngineConfig()};
    GameRoot* root = nullptr;
    EntityCtrl* spawner = nullptr;
    ActorCtrl* cats = nullptr;
    std::shared_ptr<FoodSkinObjData> skin;
    std::vector<std::string> logs;

  private:
    int m_LogSink = 0;
    int m_ConsoleSink = 0;
};

}  // namespace DemoLogic
