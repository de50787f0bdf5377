// Cost of advancing tweens once a frame: many independent moves, and looping
// sequences (the store's arrows, the song names) where every frame walks a timeline.
#include <benchmark/benchmark.h>

#include "World.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "tween/Tween.h"

namespace {

using namespace engine;

void BM_TweenUpdate(benchmark::State& state) {
    SetLogToStderr(false);
    // Created before the objects and tweens below, so each run of the benchmark starts from a
    // world of its own.
    World world;
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        Transform* t = GameObject::Create("t")->transform();
        // Endless loops keep the number of running tweens constant however many iterations are
        // timed. The durations differ by a millisecond each, from 0.3 s for the first to 1.299 s
        // for the last of 1000, so the turnarounds spread over many frames instead of falling on
        // the same one.
        Tween::LocalMoveY(t, 1.0f, 0.3f + 0.001f * i)->SetLoops(-1, LoopType::Yoyo);
    }
    for (auto _ : state)
        Tween::UpdateAll(1.0f / 60, 1.0f / 60);
    state.SetItemsProcessed(state.iterations() * count);
    SetLogToStderr(true);
}
BENCHMARK(BM_TweenUpdate)->Arg(100)->Arg(1000);

void BM_SequenceUpdate(benchmark::State& state) {
    SetLogToStderr(false);
    World world;
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        Transform* a = GameObject::Create("a")->transform();
        Transform* b = GameObject::Create("b")->transform();
        // Append starts a step after the previous one and Join runs beside it, so a loop lasts 1
        // s: both objects move for 0.5 s, then both move back. The offsets cancel out (-0.5 +
        // 0.5), so positions don't drift over loops.
        Tween::NewSequence()
            ->Append(Tween::BlendableMoveBy(a, {-0.5f, 0, 0}, 0.5f))
            ->Join(Tween::BlendableMoveBy(b, {0.5f, 0, 0}, 0.5f))
            ->Append(Tween::BlendableMoveBy(a, {0.5f, 0, 0}, 0.5f))
            ->Join(Tween::BlendableMoveBy(b, {-0.5f, 0, 0}, 0.5f))
            ->AppendCallback([] {})
            ->SetLoops(-1);
    }
    for (auto _ : state)
        Tween::UpdateAll(1.0f / 60, 1.0f / 60);
    // An item is one sequence advanced by one frame, not one move: with 100 sequences an iteration
    // counts 100 items, though they hold 400 moves.
    state.SetItemsProcessed(state.iterations() * count);
    SetLogToStderr(true);
}
BENCHMARK(BM_SequenceUpdate)->Arg(10)->Arg(100);

}  // namespace
