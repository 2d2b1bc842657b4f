#pragma once
// Tweens: animate a rectangle transform's anchored position (or x, or y), its scale, or a
// graphic's alpha from its value at the moment the tween begins; delayed calls; sequences of
// tweens, callbacks and intervals run one after the other; a completion callback per tween or
// sequence; cancelling every tween of an object. A tween whose object is gone ends quietly.
// Tweens made during a frame take their first step in the next one.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {

class RectTransform;
class Graphic;
class GameObject;
class TweenSystem;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack };
float Evaluate(Ease ease, float t);

// A handle to one tween or sequence; chainable setters act on it while it exists.
class Tweener {
public:
    Tweener() = default;
    Tweener(TweenSystem* system, uint64_t id) : system_(system), id_(id) {}
    Tweener& OnComplete(std::function<void()> callback);
    Tweener& SetEase(Ease ease);
    Tweener& SetDelay(float seconds);
    bool IsActive() const;
    void Kill();
    uint64_t id() const { return id_; }

protected:
    TweenSystem* system_ = nullptr;
    uint64_t id_ = 0;
};

class Sequence : public Tweener {
public:
    using Tweener::Tweener;
    Sequence& Append(Tweener tween);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& AppendInterval(float seconds);
};

namespace tween {
Tweener AnchorPos(RectTransform& rect, Vector2 target, float duration);
Tweener AnchorPosX(RectTransform& rect, float x, float duration);
Tweener AnchorPosY(RectTransform& rect, float y, float duration);
Tweener Scale(RectTransform& rect, Vector3 target, float duration);
Tweener Fade(Graphic& graphic, float alpha, float duration);
Tweener DelayedCall(float delay, std::function<void()> callback);
Sequence NewSequence();
// Cancels every tween and sequence that drives this object; no completion callback runs.
void Kill(GameObject& target);
}  // namespace tween

class TweenSystem {
public:
    struct Node;

    explicit TweenSystem(const uint64_t& frame);
    ~TweenSystem();

    Tweener Add(Handle target, float duration, std::function<bool()> begin,
                std::function<bool(float)> apply);
    Sequence AddSequence();
    void KillTarget(Handle target);
    void Kill(uint64_t id);
    Node* Find(uint64_t id) const;
    void AppendToSequence(uint64_t sequence, uint64_t tween);
    void AppendCallback(uint64_t sequence, std::function<void()> callback);
    void AppendInterval(uint64_t sequence, float seconds);

    void Step(float dt);
    size_t ActiveCount() const;

private:
    enum class Result { Running, Done, Dead };
    Result Advance(Node& node, float dt, float& leftover);
    Result AdvanceSequence(Node& node, float dt, float& leftover);
    void Unindex(Node& node);
    static bool Drives(const Node& node, Handle target);

    const uint64_t& frame_;
    std::vector<std::unique_ptr<Node>> nodes_;
    std::unordered_map<uint64_t, Node*> index_;
    uint64_t nextId_ = 1;
};

}  // namespace engine
