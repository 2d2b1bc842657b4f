#pragma once
// A small state machine of animation clips. Each clip animates properties of the animator's
// object or of objects below it along keyframes, and fires events that call a named operation
// on the animator's object. Named triggers switch to the state bound to them; a clip that ends
// goes on to its next state, or holds its last frame.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"

namespace engine {

enum class AnimatedProperty { AnchoredX, AnchoredY, Scale, ScaleX, ScaleY, Alpha, Active };

struct Keyframe {
    float time;
    float value;
};

struct AnimationTrack {
    std::string path;  // child names joined by "/", empty for the animator's own object
    AnimatedProperty property;
    std::vector<Keyframe> keys;  // by increasing time
    // Relative keys are offsets from the position, or factors of the scale, that the object had
    // when the state began: one clip then serves an object wherever the layout has put it.
    bool relative = false;
    float Sample(float time) const;
};

struct AnimationEvent {
    float time;
    std::string function;
    EventArg arg;
};

struct AnimationClip {
    std::string name;
    float length = 0;
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;  // by increasing time
};

class Animator : public ComponentOf<Animator>, public FrameTicked {
public:
    Animator() = default;
    Animator(const Animator& o);

    // `next`: the state that follows when the clip ends (empty: hold the last frame).
    void AddState(const std::string& name, std::shared_ptr<const AnimationClip> clip,
                  const std::string& next = "");
    void SetDefaultState(const std::string& name) { defaultState_ = name; }
    // A trigger that switches from any state to `state`.
    void AddTrigger(const std::string& trigger, const std::string& state);

    void SetTrigger(const std::string& trigger);
    void ResetTrigger(const std::string& trigger) { pendingTriggers_.erase(trigger); }
    void Play(const std::string& state);
    const std::string& currentState() const { return current_; }
    float stateTime() const { return time_; }
    bool keepStateOnDisable = false;

    void Tick(float dt) override;

protected:
    void Awake() override;
    void OnEnable() override;

private:
    struct State {
        std::shared_ptr<const AnimationClip> clip;
        std::string next;
    };
    void Enter(const std::string& state);
    void Apply();
    void FireEvents(float from, float to, bool includeEnd);
    GameObject* Resolve(const std::string& path) const;

    std::map<std::string, State> states_;
    std::map<std::string, std::string> triggers_;
    std::set<std::string> pendingTriggers_;
    std::string defaultState_;
    std::string current_;
    float time_ = 0;
    bool firedStart_ = false;
    // The values relative tracks start from, taken at the first frame of the state.
    std::vector<float> bases_;
    bool basesTaken_ = false;
};

}  // namespace engine
