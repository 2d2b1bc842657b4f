#pragma once
// The services' checker of match records: the game's own replay. The record is read and held
// to the tournament (its id, both seeds, its length) before anything is replayed; then the
// game plays it again and the report stands only when the replay ends with the score and the
// state the record claims, and the claim is the score reported. Where a game already runs in
// this process (the game's embedded services), the replay runs in a child process of the
// services program instead, which shares nothing with the game.
#include <filesystem>

#include "services/ReportVerifier.h"

namespace services {

// `program` is cardivo-services, for replays in a child; empty: ReplayProgram().
ReportVerifier ReplayVerifier(std::filesystem::path program = {});

// The services program beside this one (or CARDIVO_SERVICES_PROGRAM when set).
std::filesystem::path ReplayProgram();

}  // namespace services
