/*
 * Plays keyframed clips on a tree of game objects, one state at a time. Each Tick takes at most
 * one pending trigger, moves the clip's time on, writes the sampled tracks into transforms,
 * colours and active flags, and sends the events it passed. Enter only resets the bookkeeping, so
 * a new state shows at the next Apply. Event handlers may switch the state or destroy the
 * animator, and a firing pass stops when that happens.
 */
#include "engine/widgets/Animator.h"

#include <sstream>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Registry.h"
#include "engine/widgets/Graphic.h"

namespace engine {

// Keys must be in ascending time order. With keys (0, 0) and (2, 10), time 0.5 gives 2.5; outside
// the keys the end values hold. Two keys at one time make a jump, and that instant itself still
// gives the earlier key's value.
float AnimationTrack::Sample(float time) const {
    if (keys.empty()) return 0;
    if (time <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (time <= keys[i].time) {
            const Keyframe& a = keys[i - 1];
            const Keyframe& b = keys[i];
            float span = b.time - a.time;
            return span > 0 ? LerpUnclamped(a.value, b.value, (time - a.time) / span) : b.value;
        }
    }
    return keys.back().value;
}

Animator::Animator(const Animator& o)
    : ComponentOf<Animator>(o), FrameTicked(o), keepStateOnDisable(o.keepStateOnDisable),
      states_(o.states_), triggers_(o.triggers_), defaultState_(o.defaultState_) {}

void Animator::AddState(const std::string& name, std::shared_ptr<const AnimationClip> clip,
                        const std::string& next) {
    states_[name] = {std::move(clip), next};
    if (defaultState_.empty()) defaultState_ = name;
}

void Animator::AddTrigger(const std::string& trigger, const std::string& state) {
    triggers_[trigger] = state;
}

void Animator::Awake() { Engine::Current().AddTicked(this, handle()); }

void Animator::OnEnable() {
    pendingTriggers_.clear();
    if (!keepStateOnDisable || current_.empty()) Enter(defaultState_);
}

void Animator::SetTrigger(const std::string& trigger) {
    if (!triggers_.count(trigger)) {
        Log::Warning("Animator on " + name() + " has no trigger " + trigger);
        return;
    }
    pendingTriggers_.insert(trigger);
}

void Animator::Play(const std::string& state) {
    if (!states_.count(state)) {
        Log::Warning("Animator on " + name() + " has no state " + state);
        return;
    }
    Enter(state);
}

void Animator::Enter(const std::string& state) {
    current_ = state;
    time_ = 0;
    firedStart_ = false;
    basesTaken_ = false;
}

GameObject* Animator::Resolve(const std::string& path) const {
    GameObject* o = &gameObject();
    if (path.empty()) return o;
    std::stringstream ss(path);
    std::string part;
    while (o && std::getline(ss, part, '/')) o = o->FindChild(part);
    return o;
}

namespace {
float Current(const RectTransform& r, AnimatedProperty property) {
    switch (property) {
        case AnimatedProperty::AnchoredX: return r.anchoredPosition.x;
        case AnimatedProperty::AnchoredY: return r.anchoredPosition.y;
        case AnimatedProperty::Scale:
        case AnimatedProperty::ScaleX: return r.localScale.x;
        case AnimatedProperty::ScaleY: return r.localScale.y;
        default: return 0;
    }
}

bool IsScale(AnimatedProperty p) {
    return p == AnimatedProperty::Scale || p == AnimatedProperty::ScaleX ||
           p == AnimatedProperty::ScaleY;
}
}  // namespace

void Animator::Apply() {
    auto it = states_.find(current_);
    if (it == states_.end() || !it->second.clip) return;
    const AnimationClip& clip = *it->second.clip;
    float t = std::min(time_, clip.length);
    // Taken once per Enter, for all tracks before the first write; read anew each frame, they
    // would contain the offset already added.
    if (!basesTaken_) {
        bases_.assign(clip.tracks.size(), 0);
        for (size_t i = 0; i < clip.tracks.size(); ++i)
            if (clip.tracks[i].relative)
                if (GameObject* target = Resolve(clip.tracks[i].path))
                    bases_[i] = Current(target->rectTransform(), clip.tracks[i].property);
        basesTaken_ = true;
    }
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
        const AnimationTrack& track = clip.tracks[i];
        GameObject* target = Resolve(track.path);
        if (!target) continue;
        float v = track.Sample(t);
        // From a base position of 100 a relative 20 gives 120; from a base scale of 2 a relative
        // 1.5 gives 3.
        if (track.relative) v = IsScale(track.property) ? bases_[i] * v : bases_[i] + v;
        RectTransform& r = target->rectTransform();
        switch (track.property) {
            case AnimatedProperty::AnchoredX: r.anchoredPosition.x = v; break;
            case AnimatedProperty::AnchoredY: r.anchoredPosition.y = v; break;
            case AnimatedProperty::Scale: r.localScale = {v, v, v}; break;
            case AnimatedProperty::ScaleX: r.localScale.x = v; break;
            case AnimatedProperty::ScaleY: r.localScale.y = v; break;
            case AnimatedProperty::Alpha:
                if (Graphic* g = target->GetComponent<Graphic>()) g->color.a = v;
                break;
            case AnimatedProperty::Active: target->SetActive(v >= 0.5f); break;
        }
    }
}

void Animator::FireEvents(float from, float to, bool includeEnd) {
    auto it = states_.find(current_);
    if (it == states_.end() || !it->second.clip) return;
    // Shared ownership keeps the events alive while the loop reads them, even if a handler
    // replaces the state or destroys this animator.
    std::shared_ptr<const AnimationClip> clip = it->second.clip;
    const std::string state = current_;
    Handle self = handle();
    for (const AnimationEvent& e : clip->events) {
        // The range leaves out its end: with passes 0 to 0.1 and 0.1 to 0.2, an event at 0.1 fires
        // only in the second. includeEnd adds the end for a clip's last pass, which no other
        // follows.
        bool inside = e.time >= from && (e.time < to || (includeEnd && e.time <= to));
        // Lets an event at 0 fire in the first pass even when dt is 0 and the range is empty.
        if (from == 0 && !firedStart_ && e.time == 0) inside = true;
        if (!inside) continue;
        gameObject().SendMessage(e.function, e.arg);
        // An event may destroy us, switch the state or disable us; stop firing this pass then.
        if (!registry::LookupComponent(self) || current_ != state || !isActiveAndEnabled()) return;
    }
    firedStart_ = true;
}

void Animator::Tick(float dt) {
    if (!pendingTriggers_.empty()) {
        for (const auto& [trigger, state] : triggers_)
            if (pendingTriggers_.erase(trigger)) {
                Enter(state);
                break;
            }
    }
    auto it = states_.find(current_);
    if (it == states_.end() || !it->second.clip) return;
    std::shared_ptr<const AnimationClip> clip = it->second.clip;
    float from = time_;
    float to = time_ + dt;
    if (clip->loop && clip->length > 0) {
        if (to >= clip->length) {
            // With length 1, time 0.9 and dt 0.3, this pass covers 0.9 to 1, then time wraps to
            // 0.2 and the pass below covers 0 to 0.2.
            FireEvents(from, clip->length, false);
            if (current_ != it->first) return;
            to = std::fmod(to, clip->length);
            from = 0;
            firedStart_ = false;
        }
        time_ = to;
        Apply();
        FireEvents(from, to, false);
        return;
    }
    bool ended = to >= clip->length;
    time_ = std::min(to, clip->length);
    Apply();
    std::string state = current_;
    // Once the time rests at the end, Apply goes on holding the last pose but the events aren't
    // sent again.
    if (from < clip->length || !firedStart_) FireEvents(from, time_, ended);
    // A state switched to by an event wins over next. Time beyond the end isn't carried over: the
    // next state begins at 0.
    if (ended && current_ == state && !it->second.next.empty() && from < clip->length)
        Enter(it->second.next);
}

}  // namespace engine
