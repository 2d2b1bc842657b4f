/*
 * Advances timed animations once per Step. nodes_ owns the top-level nodes and a sequence owns its
 * items, while index_ maps ids to raw pointers at either level, so a handle holds just an id and
 * does nothing once its node is gone. The factories build a begin closure that reads the start
 * value and an apply closure that writes the eased one. Killing just sets a flag; Step advances
 * the nodes, drops flagged ones from index_ and then frees them, so callbacks may add or kill
 * tweens while it walks.
 */
#include "engine/Tween.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/widgets/Graphic.h"

namespace engine {

// Duration, delay and the elapsed counters are in seconds. begin and apply return false when their
// target is gone, which ends the node without onComplete.
struct TweenSystem::Node {
    enum class Kind { Tween, Sequence, Callback, Interval };
    Kind kind = Kind::Tween;
    uint64_t id = 0;
    uint64_t createdFrame = 0;
    Handle target;
    float duration = 0;
    float delay = 0;
    float delayElapsed = 0;
    float elapsed = 0;
    Ease ease = Ease::Linear;
    bool started = false;
    bool killed = false;
    bool inSequence = false;
    std::function<bool()> begin;
    std::function<bool(float)> apply;
    std::function<void()> onComplete;  // also the body of a callback item
    std::vector<std::unique_ptr<Node>> items;
    size_t current = 0;
};

// Maps progress 0..1 to a blend factor. OutBack overshoots: at t = 0.5, u is -0.5 and the result
// is 1 - 0.338 + 0.425, about 1.088, so the setters below need an unclamped interpolation.
float Evaluate(Ease ease, float t) {
    t = Clamp01(t);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        // Both halves give 0.5 at t = 0.5, so the curve has no jump.
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

TweenSystem::TweenSystem(const uint64_t& frame) : frame_(frame) {}
TweenSystem::~TweenSystem() = default;

Tweener TweenSystem::Add(Handle target, float duration, std::function<bool()> begin,
                         std::function<bool(float)> apply) {
    auto node = std::make_unique<Node>();
    node->id = nextId_++;
    node->createdFrame = frame_;
    node->target = target;
    node->duration = std::max(0.0f, duration);
    node->begin = std::move(begin);
    node->apply = std::move(apply);
    index_[node->id] = node.get();
    uint64_t id = node->id;
    nodes_.push_back(std::move(node));
    return Tweener(this, id);
}

Sequence TweenSystem::AddSequence() {
    auto node = std::make_unique<Node>();
    node->kind = Node::Kind::Sequence;
    node->id = nextId_++;
    node->createdFrame = frame_;
    index_[node->id] = node.get();
    uint64_t id = node->id;
    nodes_.push_back(std::move(node));
    return Sequence(this, id);
}

TweenSystem::Node* TweenSystem::Find(uint64_t id) const {
    auto it = index_.find(id);
    // A killed node stays in index_ until the sweep, yet counts as gone here.
    return it == index_.end() || it->second->killed ? nullptr : it->second;
}

void TweenSystem::AppendToSequence(uint64_t sequence, uint64_t tween) {
    Node* seq = Find(sequence);
    if (!seq || seq->kind != Node::Kind::Sequence || sequence == tween) return;
    // Only nodes_ is searched, so a tween already inside a sequence, or one that has begun, is not
    // taken. The node itself does not move in memory, so its index_ entry and handles stay valid.
    auto it = std::find_if(nodes_.begin(), nodes_.end(),
                           [&](const auto& n) { return n && n->id == tween && !n->started; });
    if (it == nodes_.end()) return;
    (*it)->inSequence = true;
    // The emptied slot is swept at the end of the step, so a running step never shifts.
    seq->items.push_back(std::move(*it));
}

void TweenSystem::AppendCallback(uint64_t sequence, std::function<void()> callback) {
    Node* seq = Find(sequence);
    if (!seq || seq->kind != Node::Kind::Sequence) return;
    // Callback and interval items keep id 0 and get no index_ entry; real ids start at 1, so
    // Unindex finds nothing to erase for them.
    auto item = std::make_unique<Node>();
    item->kind = Node::Kind::Callback;
    item->onComplete = std::move(callback);
    seq->items.push_back(std::move(item));
}

void TweenSystem::AppendInterval(uint64_t sequence, float seconds) {
    Node* seq = Find(sequence);
    if (!seq || seq->kind != Node::Kind::Sequence) return;
    auto item = std::make_unique<Node>();
    item->kind = Node::Kind::Interval;
    item->duration = std::max(0.0f, seconds);
    seq->items.push_back(std::move(item));
}

// One matching item is enough, so killing a target ends the whole sequence around it. A null
// target matches nothing, which keeps a standalone delayed call out of reach of KillTarget.
bool TweenSystem::Drives(const Node& node, Handle target) {
    if (!node.target.IsNull() && node.target == target) return true;
    for (const auto& item : node.items)
        if (Drives(*item, target)) return true;
    return false;
}

void TweenSystem::KillTarget(Handle target) {
    for (const auto& n : nodes_)
        if (n && !n->killed && Drives(*n, target)) n->killed = true;
}

void TweenSystem::Kill(uint64_t id) {
    if (Node* n = Find(id)) n->killed = true;
}

// leftover receives the part of dt this node did not use, for the next item of a sequence: with
// duration 0.5, elapsed 0.45 and dt 0.1 it is 0.05. It has a meaning only on Done.
TweenSystem::Result TweenSystem::Advance(Node& node, float dt, float& leftover) {
    if (node.killed) return Result::Dead;
    switch (node.kind) {
        case Node::Kind::Callback:
            if (node.onComplete) node.onComplete();
            leftover = dt;
            return Result::Done;
        case Node::Kind::Interval:
            node.elapsed += dt;
            if (node.elapsed < node.duration) return Result::Running;
            leftover = node.elapsed - node.duration;
            return Result::Done;
        case Node::Kind::Sequence: return AdvanceSequence(node, dt, leftover);
        case Node::Kind::Tween: break;
    }
    if (node.delayElapsed < node.delay) {
        node.delayElapsed += dt;
        if (node.delayElapsed < node.delay) return Result::Running;
        // Only the time past the delay counts: delay 1, delayElapsed 0.9 and dt 0.25 leave 0.15.
        dt = node.delayElapsed - node.delay;
    }
    if (!node.started) {
        // begin waits until the delay is over, so the start value includes what earlier items or
        // other tweens did by then.
        node.started = true;
        if (node.begin && !node.begin()) return Result::Dead;
    }
    node.elapsed += dt;
    // Zero duration skips the division and lands on t = 1 at once.
    float t = node.duration > 0 ? std::min(node.elapsed / node.duration, 1.0f) : 1.0f;
    if (node.apply && !node.apply(Evaluate(node.ease, t))) return Result::Dead;
    if (node.elapsed < node.duration) return Result::Running;
    leftover = node.elapsed - node.duration;
    // The end value is applied before this runs. The callback may kill its own tween; inside a
    // sequence that ends the sequence as well.
    if (node.onComplete) node.onComplete();
    return node.killed && node.inSequence ? Result::Dead : Result::Done;
}

TweenSystem::Result TweenSystem::AdvanceSequence(Node& seq, float dt, float& leftover) {
    if (seq.delayElapsed < seq.delay) {
        seq.delayElapsed += dt;
        if (seq.delayElapsed < seq.delay) return Result::Running;
        dt = seq.delayElapsed - seq.delay;
    }
    seq.started = true;
    float remaining = dt;
    while (seq.current < seq.items.size()) {
        float rest = 0;
        Result r = Advance(*seq.items[seq.current], remaining, rest);
        // An item whose target is gone, or a callback that kills the sequence, ends it here: later
        // items and onComplete do not run.
        if (seq.killed || r == Result::Dead) return Result::Dead;
        if (r == Result::Running) return Result::Running;
        // The finished item stays in items until the sequence is freed, but its handle stops being
        // active now.
        Unindex(*seq.items[seq.current]);
        ++seq.current;
        remaining = rest;
    }
    leftover = remaining;
    if (seq.onComplete) seq.onComplete();
    return Result::Done;
}

void TweenSystem::Unindex(Node& node) {
    index_.erase(node.id);
    for (auto& item : node.items) Unindex(*item);
}

void TweenSystem::Step(float dt) {
    // Nodes that callbacks append during the walk wait for a later step.
    const size_t count = nodes_.size();
    for (size_t i = 0; i < count; ++i) {
        Node* n = nodes_[i].get();
        if (!n || n->killed || n->createdFrame == frame_) continue;
        float leftover = 0;
        Result r = Advance(*n, dt, leftover);
        if (r != Result::Running) n->killed = true;
    }
    // index_ holds raw pointers, so its entries go before the nodes they point to are freed.
    for (auto& n : nodes_)
        if (n && n->killed) Unindex(*n);
    std::erase_if(nodes_, [](const auto& n) { return !n || n->killed; });
}

size_t TweenSystem::ActiveCount() const {
    return static_cast<size_t>(
        std::count_if(nodes_.begin(), nodes_.end(), [](const auto& n) { return n && !n->killed; }));
}

// Handles.

Tweener& Tweener::OnComplete(std::function<void()> callback) {
    if (auto* n = system_ ? system_->Find(id_) : nullptr) n->onComplete = std::move(callback);
    return *this;
}

Tweener& Tweener::SetEase(Ease ease) {
    if (auto* n = system_ ? system_->Find(id_) : nullptr) n->ease = ease;
    return *this;
}

Tweener& Tweener::SetDelay(float seconds) {
    if (auto* n = system_ ? system_->Find(id_) : nullptr) n->delay = std::max(0.0f, seconds);
    return *this;
}

bool Tweener::IsActive() const { return system_ && system_->Find(id_) != nullptr; }

void Tweener::Kill() {
    if (system_) system_->Kill(id_);
}

Sequence& Sequence::Append(Tweener tween) {
    if (system_) system_->AppendToSequence(id_, tween.id());
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (system_) system_->AppendCallback(id_, std::move(callback));
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (system_) system_->AppendInterval(id_, seconds);
    return *this;
}

// Factories. Each captures a weak reference to what it drives and its start value when it begins.

namespace tween {

namespace {
TweenSystem& system() { return Engine::Current().tweens(); }

template <typename Get, typename Set, typename V>
Tweener RectTween(RectTransform& rect, V target, float duration, Get get, Set set) {
    Ref<RectTransform> ref(&rect);
    // begin writes the start value and apply reads it later; they are separate closures, so they
    // share it through the heap.
    auto start = std::make_shared<V>();
    return system().Add(
        rect.gameObject().handle(), duration,
        [ref, start, get] {
            RectTransform* r = ref.get();
            if (!r) return false;
            *start = get(*r);
            return true;
        },
        [ref, start, target, set](float t) {
            RectTransform* r = ref.get();
            if (!r) return false;
            set(*r, *start, target, t);
            return true;
        });
}
}  // namespace

Tweener AnchorPos(RectTransform& rect, Vector2 target, float duration) {
    return RectTween(
        rect, target, duration, [](RectTransform& r) { return r.anchoredPosition; },
        [](RectTransform& r, Vector2 s, Vector2 e, float t) {
            r.anchoredPosition = {LerpUnclamped(s.x, e.x, t), LerpUnclamped(s.y, e.y, t)};
        });
}

// Writes x alone, so it can run beside an AnchorPosY tween on the same rectangle.
Tweener AnchorPosX(RectTransform& rect, float x, float duration) {
    return RectTween(
        rect, x, duration, [](RectTransform& r) { return r.anchoredPosition.x; },
        [](RectTransform& r, float s, float e, float t) {
            r.anchoredPosition.x = LerpUnclamped(s, e, t);
        });
}

Tweener AnchorPosY(RectTransform& rect, float y, float duration) {
    return RectTween(
        rect, y, duration, [](RectTransform& r) { return r.anchoredPosition.y; },
        [](RectTransform& r, float s, float e, float t) {
            r.anchoredPosition.y = LerpUnclamped(s, e, t);
        });
}

Tweener Scale(RectTransform& rect, Vector3 target, float duration) {
    return RectTween(
        rect, target, duration, [](RectTransform& r) { return r.localScale; },
        [](RectTransform& r, Vector3 s, Vector3 e, float t) {
            r.localScale = {LerpUnclamped(s.x, e.x, t), LerpUnclamped(s.y, e.y, t),
                            LerpUnclamped(s.z, e.z, t)};
        });
}

Tweener Fade(Graphic& graphic, float alpha, float duration) {
    Ref<Graphic> ref(&graphic);
    auto start = std::make_shared<float>();
    return system().Add(
        graphic.gameObject().handle(), duration,
        [ref, start] {
            Graphic* g = ref.get();
            if (!g) return false;
            *start = g->color.a;
            return true;
        },
        [ref, start, alpha](float t) {
            Graphic* g = ref.get();
            if (!g) return false;
            g->color.a = LerpUnclamped(*start, alpha, t);
            return true;
        });
}

Tweener DelayedCall(float delay, std::function<void()> callback) {
    // The delay is the duration of a tween with no target, begin or apply, so its completion is
    // the call.
    Tweener t = system().Add({}, delay, nullptr, nullptr);
    t.OnComplete(std::move(callback));
    return t;
}

Sequence NewSequence() { return system().AddSequence(); }

void Kill(GameObject& target) { system().KillTarget(target.handle()); }

}  // namespace tween
}  // namespace engine
