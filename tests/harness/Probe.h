#pragma once
// A component whose behaviour a test writes in place: lifecycle hooks and named operations as
// lambdas, and a record of which hooks ran.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace harness {

class Probe : public engine::ComponentOf<Probe> {
public:
    std::function<void(Probe&)> onAwake, onStart, onUpdate, onFixedUpdate, onDestroy;
    std::map<std::string, std::function<void(const engine::EventArg&)>, std::less<>> operations;
    std::vector<std::string> calls;  // lifecycle hooks in the order they ran

    bool CallOperation(std::string_view name, const engine::EventArg& arg) override {
        auto it = operations.find(name);
        if (it == operations.end()) return false;
        it->second(arg);
        return true;
    }

protected:
    void Awake() override { Hook("Awake", onAwake); }
    void OnEnable() override { calls.push_back("OnEnable"); }
    void Start() override { Hook("Start", onStart); }
    void Update() override { Hook("Update", onUpdate); }
    void FixedUpdate() override { Hook("FixedUpdate", onFixedUpdate); }
    void OnDisable() override { calls.push_back("OnDisable"); }
    void OnDestroy() override { Hook("OnDestroy", onDestroy); }

private:
    void Hook(const char* name, const std::function<void(Probe&)>& f) {
        calls.push_back(name);
        if (f) f(*this);
    }
};

}  // namespace harness
