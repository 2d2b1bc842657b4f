#include "kit/RoutinesManager.h"

void RoutinesManager::Awake() { ClaimInstance(this); }
