#pragma once
// A simple 2D particle emitter: bursts and a steady rate, particles with a lifetime, speed in a
// cone around "up", gravity and a fade-out, in the emitter's own space. It draws from a
// generator of its own so that effects never change the game's random draws.
#include <memory>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Random.h"

namespace engine {

struct Particle {
    Vector2 position;
    Vector2 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 10;
    Color color;
};

class ParticleSystem : public ComponentOf<ParticleSystem>, public FrameTicked {
public:
    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem& o);

    float duration = 1;
    bool loop = false;
    bool playOnAwake = false;
    int burstCount = 30;      // emitted at the start of every cycle
    float rateOverTime = 0;   // per second while emitting
    float startLifetime = 1;
    float startSpeedMin = 200, startSpeedMax = 600;  // canvas units per second
    float startSizeMin = 10, startSizeMax = 24;
    float spreadDegrees = 180;  // full cone width around up
    float gravity = 600;        // canvas units per second squared, downwards
    std::vector<Color> palette{Color::White()};
    int maxParticles = 300;
    std::shared_ptr<const Sprite> sprite;

    void Play();
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    bool isPlaying() const { return emitting_ || !particles_.empty(); }
    bool isEmitting() const { return emitting_; }
    const std::vector<Particle>& particles() const { return particles_; }

    void Tick(float dt) override;

protected:
    void Awake() override;

private:
    void Emit(int count);
    Pcg32 rng_;
    std::vector<Particle> particles_;
    float cycleTime_ = 0;
    float rateCarry_ = 0;
    bool emitting_ = false;
};

}  // namespace engine
