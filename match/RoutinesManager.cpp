/*
 * On waking, claims the shared instance through its singleton guard base.
 */
#include "match/RoutinesManager.h"

void RoutinesManager::Awake() { ClaimInstance(this); }
