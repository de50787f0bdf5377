// Cost of taking a world down as it grows: a game's pools hold thousands of
// objects, and ending the world (or destroying a pool) must stay linear in them.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "render/Renderer.h"

namespace {

using namespace engine;

struct Mover : Component {
    float y = 0;
    void Update() override { y += 1; }
};
struct Holder : Component {};

/// `count` objects in pools of 100 under one root each, every one with a
/// renderer, an updating component and a plain one; a quarter inactive, as
/// pooled objects wait.
void Populate(int count) {
    Transform* pool = nullptr;
    for (int i = 0; i < count; ++i) {
        if (i % 100 == 0)
            pool = GameObject::Create("pool")->transform();
        GameObject* go = GameObject::Create("item", pool);
        go->AddComponent<SpriteRenderer>();
        go->AddComponent<Mover>();
        go->AddComponent<Holder>();
        if (i % 4 == 0)
            go->SetActive(false);
    }
}

void BM_WorldTeardown(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<Engine>();
        Populate(count);
        world->RunFrame(1.0f / 60);
        state.ResumeTiming();
        world.reset();
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_WorldTeardown)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

/// Destroying one pool's root with everything under it, in a world that keeps the rest.
void BM_DestroyOnePool(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    Engine world;
    Populate(count);
    world.RunFrame(1.0f / 60);
    for (auto _ : state) {
        state.PauseTiming();
        GameObject* pool = GameObject::Create("doomed");
        for (int i = 0; i < count; ++i)
            GameObject::Create("item", pool->transform())->AddComponent<Mover>();
        state.ResumeTiming();
        Destroy(pool);
        world.scene().FlushDestroyed();
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DestroyOnePool)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
