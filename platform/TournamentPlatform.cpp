/*
 * Keeps the run's current platform in one pointer: a platform built as current remembers the one
 * before it and restores it when destroyed, so current platforms must be destroyed in reverse
 * order of creation.
 */
#include "platform/TournamentPlatform.h"

#include <stdexcept>

namespace platform {
namespace {
TournamentPlatform* g_current = nullptr;
}  // namespace

TournamentPlatform::TournamentPlatform(bool current) : current_(current) {
    if (!current_) return;
    previous_ = g_current;
    g_current = this;
}

TournamentPlatform::~TournamentPlatform() {
    if (current_) g_current = previous_;
}

TournamentPlatform& TournamentPlatform::Current() {
    if (!g_current) throw std::logic_error("no tournament is running");
    return *g_current;
}

bool TournamentPlatform::HasCurrent() { return g_current != nullptr; }

}  // namespace platform
