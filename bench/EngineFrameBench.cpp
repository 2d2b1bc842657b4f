// The cost of one headless frame of a busy scene: 200 objects, 60 running routines and 60
// running tweens.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Tween.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/widgets/Image.h"

namespace {

class Spinner : public engine::ComponentOf<Spinner> {
public:
    // Never finishes by itself: each resumption moves the rect by one unit and suspends again
    // until the next frame. The reference is tested on every pass, because the rect may be gone by
    // the time the routine resumes.
    static engine::Routine Forever(engine::RectTransform& rect) {
        engine::Ref<engine::RectTransform> r(&rect);
        for (;;) {
            if (r) r->anchoredPosition.x += 1;
            co_await engine::NextFrame();
        }
    }
};

void BM_HeadlessFrame(benchmark::State& state) {
    engine::HeadlessBackend backend;
    engine::EngineConfig config;
    engine::Engine engine(backend, config);
    engine.RegisterScene("bench", [](engine::Scene&) {
        engine::GameObject* root = engine::GameObject::Create("Cards");
        // With the root, 199 cards make the 200 objects.
        for (int i = 0; i < 199; ++i) {
            engine::GameObject* card = engine::GameObject::Create("card", root);
            card->AddComponent<engine::Image>();
        }
    });
    engine.LoadSceneNow("bench");
    engine::GameObject* root = engine::GameObject::Find("Cards");
    // Cards 0 to 59 get a routine moving x, and cards 100 to 159 a tween moving y, so no card
    // carries both. The tween's huge duration keeps it running through every measured step; the
    // counters below show how many of each were still alive at the end.
    for (int i = 0; i < 60; ++i) {
        engine::GameObject* card = root->GetChild(static_cast<size_t>(i));
        Spinner* s = card->AddComponent<Spinner>();
        s->StartRoutine(Spinner::Forever(card->rectTransform()));
        engine::tween::AnchorPosY(root->GetChild(static_cast<size_t>(100 + i))->rectTransform(),
                                  1000, 1e9f);
    }
    for (auto _ : state) engine.Step(1.0f / 60);
    state.counters["routines"] = static_cast<double>(engine.routines().RunningCount());
    state.counters["tweens"] = static_cast<double>(engine.tweens().ActiveCount());
}
BENCHMARK(BM_HeadlessFrame);

}  // namespace
