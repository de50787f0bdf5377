/*
 * Checks asynchronous asset loading by address: when loads complete, how failures are reported,
 * how handles share and release an asset, and how addresses and types are resolved. Each test gets
 * its own world and a temporary resource folder with two small JSON files. A load only completes
 * when a frame runs, which also fires the callbacks, so a handle has no result before Frame().
 * Handles act as owners, and the asset is dropped when the last one is released.
 */
#include <gtest/gtest.h>

#include "World.h"
#include "assets/Addressables.h"
#include "assets/SpriteAtlas.h"
#include "engine/Engine.h"
#include "platform/assets/TempResources.h"

namespace {

using engine::Addressables;
using engine::AsyncOperationStatus;
using engine::TextAsset;

class AddressablesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::SetLogToStderr(false);
        res.Write("UI/UiMainPanel.json", R"({"name": "UiMainPanel"})");
        res.Write("store_list.json", "[]");
    }
    // The log switch is global, so it is turned back on for the tests that follow.
    void TearDown() override { engine::SetLogToStderr(true); }
    void Frame() { m_Engine.RunFrame(1.f / 60); }

    engine::World m_Engine;  // resets the store; the resource folder is set up after it
    testres::TempResources res;
};

TEST_F(AddressablesTest, CompletesInALaterFrameNotTheSameOne) {
    auto handle = Addressables::LoadAssetAsync<TextAsset>("store_list");
    int calls = 0;
    handle.OnCompleted([&](const engine::AsyncOperationHandle<TextAsset>& h) {
        ++calls;
        EXPECT_EQ(h.Status(), AsyncOperationStatus::Succeeded);
        ASSERT_NE(h.Result(), nullptr);
        EXPECT_EQ(h.Result()->text, "[]");
    });
    EXPECT_FALSE(handle.IsDone());
    // A pending load reports None, which keeps it distinct from a failed one although both have a
    // null result.
    EXPECT_EQ(handle.Status(), AsyncOperationStatus::None);
    EXPECT_EQ(handle.Result(), nullptr);
    EXPECT_EQ(calls, 0);

    Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(handle.IsDone());
    EXPECT_EQ(handle.Status(), AsyncOperationStatus::Succeeded);

    // A load started by a completion waits for the frame after.
    engine::AsyncOperationHandle<TextAsset> inner;
    auto outer = Addressables::LoadAssetAsync<TextAsset>("store_list");
    outer.OnCompleted(
        [&](const auto&) { inner = Addressables::LoadAssetAsync<TextAsset>("store_list"); });
    Frame();
    ASSERT_TRUE(inner.IsValid());
    EXPECT_FALSE(inner.IsDone());
    Frame();
    EXPECT_TRUE(inner.IsDone());

    // Registering on a finished handle runs at once.
    int late = 0;
    handle.OnCompleted([&](const auto&) { ++late; });
    EXPECT_EQ(late, 1);
    // Registering late runs only the new callback; the earlier one is not repeated.
    EXPECT_EQ(calls, 1);
}

TEST_F(AddressablesTest, ReportsFailure) {
    testres::LogCatcher log;
    auto handle = Addressables::LoadAssetAsync<TextAsset>("NoSuchThing");
    AsyncOperationStatus seen = AsyncOperationStatus::None;
    handle.OnCompleted([&](const auto& h) { seen = h.Status(); });
    Frame();
    // A failed load also completes and runs its callbacks, so a callback must look at the status
    // before using the result.
    EXPECT_EQ(seen, AsyncOperationStatus::Failed);
    EXPECT_TRUE(handle.IsDone());
    EXPECT_EQ(handle.Result(), nullptr);
    EXPECT_NE(handle.error().find("NoSuchThing"), std::string::npos);
    EXPECT_TRUE(log.Contains("NoSuchThing"));
}

TEST_F(AddressablesTest, ReleaseDropsTheAssetAndCancelsPendingLoads) {
    auto a = Addressables::LoadAssetAsync<TextAsset>("store_list");
    auto b = Addressables::LoadAssetAsync<TextAsset>("store_list");
    auto cancelled = Addressables::LoadAssetAsync<TextAsset>("store_list");
    bool cancelledRan = false;
    cancelled.OnCompleted([&](const auto&) { cancelledRan = true; });
    // Released before its frame, the load is cancelled and its callback is dropped, not run with a
    // failure.
    Addressables::Release(cancelled);
    Frame();
    EXPECT_FALSE(cancelledRan);
    EXPECT_FALSE(cancelled.IsValid());

    ASSERT_NE(a.Result(), nullptr);
    EXPECT_EQ(a.Result(), b.Result());  // one asset while both hold it
    // Assets are counted, not handles: a and b give 1, releasing a leaves 1, and releasing b
    // brings it to 0.
    EXPECT_EQ(Addressables::LoadedCount(), 1);
    Addressables::Release(a);
    EXPECT_FALSE(a.IsValid());
    EXPECT_EQ(a.Result(), nullptr);
    EXPECT_EQ(Addressables::LoadedCount(), 1);
    // Taken before the release, because a released handle has no result to compare with later.
    const auto kept = b.Result();
    Addressables::Release(b);
    EXPECT_EQ(Addressables::LoadedCount(), 0);

    auto again = Addressables::LoadAssetAsync<TextAsset>("store_list");
    Frame();
    EXPECT_NE(again.Result(), kept);  // released means loaded afresh

    testres::LogCatcher log;
    // The handle was given up above, so a second release only logs a line.
    Addressables::Release(a);
    EXPECT_TRUE(log.Contains("already released"));
}

TEST_F(AddressablesTest, AddressesMapToResourcePaths) {
    // The catalogue maps an address to a resource path without its extension. The handle goes on
    // reporting the address, not the path.
    res.Write("addressables.json", R"({"UiMainPanel": "UI/UiMainPanel"})");
    Addressables::Reset();  // re-read the catalogue
    auto handle = Addressables::LoadAssetAsync<TextAsset>("UiMainPanel");
    Frame();
    ASSERT_EQ(handle.Status(), AsyncOperationStatus::Succeeded);
    EXPECT_EQ(handle.Result()->name, "UiMainPanel");
    EXPECT_EQ(handle.address(), "UiMainPanel");
}

TEST_F(AddressablesTest, UntypedHandlesConvertBackOnlyToTheirType) {
    // The untyped handle still knows its asset type at run time, so converting to another type
    // gives an invalid handle and a log line, not a miscast asset.
    const engine::AsyncOperationHandleBase stored =
        Addressables::LoadAssetAsync<TextAsset>("store_list");
    Frame();
    EXPECT_NE(stored.Convert<TextAsset>().Result(), nullptr);
    testres::LogCatcher log;
    EXPECT_FALSE(stored.Convert<engine::SpriteAtlas>().IsValid());
    EXPECT_TRUE(log.Contains("not a SpriteAtlas"));
}

}  // namespace
