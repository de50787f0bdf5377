/*
 * Exercises the resource loader against real files in a temporary resource folder. Synchronous
 * loads answer at once, whereas callback loads finish when a frame runs, so those tests check the
 * state before and after Frame(). Loaded addresses stay recorded until they are unloaded, and
 * sprites cut from an atlas are cached with it. The last test checks which loader the manager
 * hands out for each load type.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "World.h"
#include "assets/Addressables.h"
#include "assets/Resources.h"
#include "core/AssetBundleLoader.h"
#include "core/ResourceMgr.h"
#include "core/ResourcesLoader.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/assets/TempResources.h"

namespace {

using DemoLogic::AssetType;
using DemoLogic::LoadType;
using DemoLogic::ResourcesLoader;
using engine::SpritePtr;
using engine::TextAsset;

class ResourcesLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::SetConsoleToStdout(false);
        m_Console = engine::AddConsoleSink([this](const std::string& l) { console.push_back(l); });
        res.WriteSvg("Art/Cat.svg", 64, 64);
        // Both ids point at the same picture, so a test that wants two different sprites has to
        // tell them apart by id and not by image.
        res.Write("ActorSkins.json", R"({"sprites": [{"id": "12", "file": "Art/Cat"},
                                                     {"id": "13", "file": "Art/Cat"}]})");
        // This folder layout catches a wrong split of "Art/12Set/12/12": cutting at the first
        // "/12" would leave "Art", while cutting at the last "/" leaves the atlas "Art/12Set/12".
        res.Write("Art/12Set/12.json", R"({"sprites": [{"id": "12", "file": "Art/Cat"}]})");
        res.Write("store_list.json", "[1]");
        res.Write("UI/Box.json", R"({"name": "Box"})");
        loader = ResourcesLoader::Instance();
    }
    void TearDown() override {
        engine::RemoveConsoleSink(m_Console);
        engine::SetConsoleToStdout(true);
    }
    void Frame() { m_Engine.RunFrame(1.f / 60); }
    bool ConsoleHas(const std::string& needle) const {
        for (const auto& l : console)
            if (l.find(needle) != std::string::npos)
                return true;
        return false;
    }

    engine::World m_Engine;
    testres::TempResources res;
    // Failed path loads are looked up here, whereas a sprite missing from a loaded atlas is
    // reported on the console below.
    testres::LogCatcher log;
    ResourcesLoader* loader = nullptr;
    std::vector<std::string> console;

  private:
    int m_Console = 0;
};

TEST_F(ResourcesLoaderTest, SyncLoadFindsAssetsAndAtlasSpritesAndLogsWhatItCannot) {
    EXPECT_EQ(loader->Load<TextAsset>("store_list", AssetType::TextAsset)->text, "[1]");

    struct Case {
        const char* path;
        const char* spriteName;  // null: the load must fail
    };
    const Case kCases[] = {
        {"ActorSkins/12", "12(Clone)"},
        // The atlas is the folder before the last "/", even when a folder
        // name starts with the sprite's name.
        {"Art/12Set/12/12", "12(Clone)"},
        {"ActorSkins/99", nullptr},
        {"NoAtlas/12", nullptr},
        {"ActorSkins", nullptr},
        {"../ActorSkins/12", nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.path);
        // Cleared for each case, so that a failure line left by an earlier path cannot satisfy the
        // check.
        log.lines.clear();
        const SpritePtr sprite = loader->Load<engine::Sprite>(c.path, AssetType::Atlas);
        if (c.spriteName) {
            ASSERT_NE(sprite, nullptr) << log.All();
            EXPECT_EQ(sprite->name(), c.spriteName);
        } else {
            EXPECT_EQ(sprite, nullptr);
            EXPECT_TRUE(log.Contains(std::string(c.path) + " load fail!")) << log.All();
        }
    }

    log.lines.clear();
    EXPECT_EQ(loader->Load<TextAsset>("missing", AssetType::TextAsset), nullptr);
    EXPECT_TRUE(log.Contains("missing load fail!")) << log.All();
    // An atlas sprite is a Sprite; asked as anything else it is not delivered.
    EXPECT_EQ(loader->Load<TextAsset>("ActorSkins/12", AssetType::Atlas), nullptr);
}

TEST_F(ResourcesLoaderTest, PrefabLoadReturnsNullNowAndInstantiatesNamedAfterThePathLater) {
    // The synchronous answer for a prefab is null together with a failure line, yet the load goes
    // on: the object appears in the scene once a frame has run. A caller must not take the null to
    // mean that nothing will be created.
    EXPECT_EQ(loader->Load<engine::GameObject>("UI/Box", AssetType::Prefab), nullptr);
    EXPECT_TRUE(log.Contains("UI/Box load fail!"));
    EXPECT_EQ(engine::FindGameObject("Box"), nullptr);
    Frame();
    EXPECT_NE(engine::FindGameObject("Box"), nullptr);
}

TEST_F(ResourcesLoaderTest, LoadAssetCompletesLaterRecordsTheAddressAndAutoUnloadsIt) {
    std::vector<std::string> got;
    int failed = 0;
    const engine::Action<std::shared_ptr<TextAsset>> onText(
        [&](std::shared_ptr<TextAsset> t) { got.push_back(t->text); });
    const engine::Action<> onFailed([&] { ++failed; });

    loader->LoadAsset<TextAsset>("store_list", onText, false, onFailed);
    // The address is recorded as soon as the request is made, but the callback waits for the
    // frame.
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(loader->IsRecorded("store_list"));
    Frame();
    EXPECT_EQ(got, (std::vector<std::string>{"[1]"}));
    // With the third argument false the asset stays loaded after delivery, until UnLoadAsset drops
    // both the record and the loaded asset.
    EXPECT_TRUE(loader->IsRecorded("store_list"));
    EXPECT_EQ(engine::Addressables::LoadedCount(), 1);

    loader->UnLoadAsset("store_list");
    EXPECT_FALSE(loader->IsRecorded("store_list"));
    EXPECT_EQ(engine::Addressables::LoadedCount(), 0);

    // With true the asset is delivered first and then released, so nothing is recorded or loaded
    // after the same frame.
    loader->LoadAsset<TextAsset>("store_list", onText, true, onFailed);
    Frame();
    EXPECT_EQ(got.size(), 2u);
    EXPECT_FALSE(loader->IsRecorded("store_list"));
    EXPECT_EQ(engine::Addressables::LoadedCount(), 0);

    // A missing address runs the failure callback once and leaves the success callback alone, so
    // `got` stays at two entries.
    loader->LoadAsset<TextAsset>("nothing/here", onText, true, onFailed);
    Frame();
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(got.size(), 2u);

    // Neither an unknown address nor an async path load does anything.
    loader->UnLoadAsset("never-loaded");
    int asyncCalls = 0;
    loader->LoadAsync<TextAsset>("store_list", AssetType::TextAsset,
                                 engine::Action<std::shared_ptr<TextAsset>>(
                                     [&](std::shared_ptr<TextAsset>) { ++asyncCalls; }));
    Frame();
    Frame();
    EXPECT_EQ(asyncCalls, 0);
}

TEST_F(ResourcesLoaderTest, AtlasSpritesAreCutOnceAndCachedUntilTheAtlasIsUnloaded) {
    std::vector<SpritePtr> got;
    const engine::Action<SpritePtr> collect([&](SpritePtr s) { got.push_back(std::move(s)); });

    // The first request has to load the atlas, so it is delivered a frame later. Later requests
    // are answered inside the call, and a caller must cope with both timings.
    loader->LoadSpriteAsset("ActorSkins", "12", collect);
    EXPECT_TRUE(got.empty());
    Frame();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->name(), "12(Clone)");
    EXPECT_EQ(loader->CachedSpriteCount("ActorSkins"), 1);

    loader->LoadSpriteAsset("ActorSkins", "12", collect);  // cached: delivered at once
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], got[0]);

    loader->LoadSpriteAsset("ActorSkins", "13", collect);  // the atlas is loaded: cut at once
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2]->name(), "13(Clone)");
    EXPECT_EQ(loader->CachedSpriteCount("ActorSkins"), 2);

    // The atlas is loaded but has no such sprite: the callback is not run, and the failure shows
    // up on the console alone.
    loader->LoadSpriteAsset("ActorSkins", "77", collect);
    EXPECT_EQ(got.size(), 3u);
    EXPECT_TRUE(ConsoleHas("加载图片：77失败。"));

    loader->UnLoadAsset("ActorSkins");
    EXPECT_EQ(loader->CachedSpriteCount("ActorSkins"), 0);
    // After the unload the request is asynchronous again and needs a frame.
    loader->LoadSpriteAsset("ActorSkins", "12", collect);
    Frame();
    ASSERT_EQ(got.size(), 4u);
    // The first sprite is still held in got[0], so a different pointer means the sprite was cut
    // anew and did not come from the cache.
    EXPECT_NE(got[3], got[0]);
}

TEST_F(ResourcesLoaderTest, GetManagerHandsOutTheLoaderOfEachKind) {
    EXPECT_EQ(DemoLogic::ResourceMgr::GetManager(LoadType::Resource), loader);
    DemoLogic::IResourceMgr* bundles = DemoLogic::ResourceMgr::GetManager(LoadType::AssetBundle);
    ASSERT_NE(bundles, nullptr);
    EXPECT_EQ(bundles, DemoLogic::AssetBundleLoader::Instance());
    // The bundle loader answers null even for an asset that the resource loader finds under the
    // same path.
    EXPECT_EQ(bundles->Load<TextAsset>("store_list", AssetType::TextAsset), nullptr);
    EXPECT_EQ(DemoLogic::ResourceMgr::GetManager(static_cast<LoadType>(7)), nullptr);
}

}  // namespace
