#include "scenes/LaneClear.h"

#include <string>

#include "assets/Theme.h"
#include "scenes/SceneKit.h"

namespace scenes {

namespace {

using engine::AnimatedProperty;
using engine::AnimationTrack;

constexpr float kLength = 0.6f;
constexpr int kSparks = 6;
// Where each spark flies from the middle of the lane's first card.
// (The container shrinks meanwhile, so they end well inside these points.)
constexpr engine::Vector2 kSparkEnds[kSparks] = {{-340, 260}, {0, 400},   {340, 260},
                                                 {-300, -220}, {300, -220}, {0, -380}};
constexpr engine::Color kSuccessGlow{1, 0.86f, 0.35f, 1};
constexpr engine::Color kBustGlow{1, 0.25f, 0.2f, 1};

std::string SparkName(int i) {
    return "ClearSpark" + std::to_string(i);
}

void Track(engine::AnimationClip& clip, const std::string& path, AnimatedProperty property,
           std::vector<engine::Keyframe> keys) {
    clip.tracks.push_back(AnimationTrack{path, property, std::move(keys)});
}

// The container's own moves are relative to where the lane lies now and to its size, which
// change with the orientation and the hand layout.
void Own(engine::AnimationClip& clip, AnimatedProperty property,
         std::vector<engine::Keyframe> keys) {
    clip.tracks.push_back(AnimationTrack{"", property, std::move(keys), true});
}

}  // namespace

void AddClearEffects(engine::GameObject* container) {
    // Behind the cards, which join the container only when the clear begins.
    for (const char* name : {"ClearGlow", "BustGlow"}) {
        engine::GameObject* glow = Node(name, container, {0, 0}, {620, 620});
        AddImage(glow, std::string(name) == "ClearGlow" ? kSuccessGlow : kBustGlow, false)
            ->sprite = theme::Glow();
        glow->SetAsFirstSibling();
        glow->SetActive(false);
    }
    for (int i = 0; i < kSparks; ++i) {
        engine::GameObject* spark = Node(SparkName(i), container, {0, 0}, {72, 72});
        AddImage(spark, theme::kGold, false)->sprite = theme::Sparkle();
        spark->SetActive(false);
    }
}

std::shared_ptr<engine::AnimationClip> LaneClearClip(const char* name, int laneId, bool bust) {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = name;
    clip->length = kLength;
    if (bust) {
        // A shake, then the cards sink and shrink away while a red flash fades.
        Own(*clip, AnimatedProperty::AnchoredX,
            {{0, 0}, {0.08f, -28}, {0.16f, 28}, {0.24f, -18}, {0.32f, 18}, {0.4f, 0}});
        Own(*clip, AnimatedProperty::AnchoredY, {{0.3f, 0}, {0.6f, -140}});
        Own(*clip, AnimatedProperty::Scale, {{0.3f, 1}, {0.6f, 0.15f}});
        Track(*clip, "BustGlow", AnimatedProperty::Active, {{0, 1}, {0.59f, 1}, {0.6f, 0}});
        Track(*clip, "BustGlow", AnimatedProperty::Scale, {{0, 0.5f}, {0.2f, 1}, {0.6f, 1.3f}});
        Track(*clip, "BustGlow", AnimatedProperty::Alpha, {{0, 0}, {0.12f, 0.9f}, {0.6f, 0}});
    } else {
        // The cards pop, then rise and shrink into a burst of light while sparks fly out.
        Own(*clip, AnimatedProperty::AnchoredY, {{0, 0}, {0.2f, 20}, {0.6f, 70}});
        Own(*clip, AnimatedProperty::Scale, {{0, 1}, {0.15f, 1.1f}, {0.6f, 0.1f}});
        Track(*clip, "ClearGlow", AnimatedProperty::Active, {{0, 1}, {0.59f, 1}, {0.6f, 0}});
        Track(*clip, "ClearGlow", AnimatedProperty::Scale, {{0, 0.5f}, {0.25f, 1.4f}, {0.6f, 2.5f}});
        Track(*clip, "ClearGlow", AnimatedProperty::Alpha, {{0, 0}, {0.08f, 1}, {0.45f, 0.9f}, {0.6f, 0}});
        for (int i = 0; i < kSparks; ++i) {
            const std::string spark = SparkName(i);
            const engine::Vector2 end = kSparkEnds[i];
            Track(*clip, spark, AnimatedProperty::Active, {{0, 1}, {0.59f, 1}, {0.6f, 0}});
            Track(*clip, spark, AnimatedProperty::AnchoredX, {{0.05f, 0}, {0.5f, end.x}});
            Track(*clip, spark, AnimatedProperty::AnchoredY, {{0.05f, 0}, {0.5f, end.y}});
            Track(*clip, spark, AnimatedProperty::Scale,
                  {{0, 0}, {0.15f, 1.2f}, {0.45f, 1.5f}, {0.6f, 0}});
        }
    }
    clip->events.push_back({0.55f, "CalculateScore", engine::EventArg{laneId, 0, ""}});
    clip->events.push_back({0.6f, "ResetObject", engine::EventArg{}});
    return clip;
}

}  // namespace scenes
