/*
 * Emits particles in bursts and at a steady rate, then ages, moves, fades and removes them once
 * per tick. Awake seeds the generator and registers for Tick; Play starts a cycle, and Tick
 * carries it on through the same Emit. When emission ends, the particles already out live on until
 * their lifetimes run out.
 */
#include "engine/widgets/ParticleSystem.h"

#include <cmath>

namespace engine {

namespace {
// Each call gives another seed, so emitters do not all burst alike, yet a run that wakes them in
// the same order repeats the same seeds.
uint64_t NextEmitterSeed() {
    static uint64_t n = 0x9E3779B97F4A7C15ULL;
    return n += 0x9E3779B97F4A7C15ULL;
}
}  // namespace

// Copies the settings only: live particles and the running cycle stay with the original.
ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : ComponentOf<ParticleSystem>(o), FrameTicked(o), duration(o.duration), loop(o.loop),
      playOnAwake(o.playOnAwake), burstCount(o.burstCount), rateOverTime(o.rateOverTime),
      startLifetime(o.startLifetime), startSpeedMin(o.startSpeedMin),
      startSpeedMax(o.startSpeedMax), startSizeMin(o.startSizeMin), startSizeMax(o.startSizeMax),
      spreadDegrees(o.spreadDegrees), gravity(o.gravity), palette(o.palette),
      maxParticles(o.maxParticles), sprite(o.sprite) {}

void ParticleSystem::Awake() {
    rng_ = Pcg32(NextEmitterSeed());
    Engine::Current().AddTicked(this, handle());
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    emitting_ = true;
    cycleTime_ = 0;
    rateCarry_ = 0;
    Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
    emitting_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) {
    constexpr float kPi = 3.14159265f;
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        auto u = [this] { return static_cast<float>(rng_.NextUnit()); };
        // Centred on straight up: a spread of 60 gives angles from 60 to 120 degrees.
        float angle = kPi / 2 + (u() - 0.5f) * spreadDegrees * kPi / 180;
        float speed = startSpeedMin + (startSpeedMax - startSpeedMin) * u();
        Particle p;
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        p.lifetime = startLifetime * (0.75f + 0.5f * u());
        p.size = startSizeMin + (startSizeMax - startSizeMin) * u();
        // A draw that rounds up to 1 would index one past the end; the modulo turns it into entry
        // 0.
        p.color = palette.empty() ? Color::White()
                                  : palette[static_cast<size_t>(u() * palette.size()) %
                                            palette.size()];
        particles_.push_back(p);
    }
}

void ParticleSystem::Tick(float dt) {
    if (emitting_) {
        cycleTime_ += dt;
        rateCarry_ += rateOverTime * dt;
        // Carries the fraction over: 30 per second at 0.05 s makes 1.5, so one particle now and
        // 0.5 kept for the next tick. The whole part is spent even when maxParticles holds Emit
        // back, so no backlog builds up.
        int n = static_cast<int>(rateCarry_);
        rateCarry_ -= static_cast<float>(n);
        Emit(n);
        if (cycleTime_ >= duration) {
            if (loop) {
                cycleTime_ -= duration;
                Emit(burstCount);
            } else {
                emitting_ = false;
            }
        }
    }
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
        // Replaces the palette colour's own alpha; halfway through its lifetime a particle is at
        // 0.5.
        p.color.a = Clamp01(1 - p.age / p.lifetime) ;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

}  // namespace engine
