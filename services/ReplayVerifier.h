#pragma once
// The services' checker of match records: the game's own replay. The record is read and held
// to the tournament (its id, both seeds, its length) before anything is replayed; then the
// game plays it again and the report stands only when the replay ends with the score and the
// state the record claims, and the claim is the score reported. The replay runs in a child
// process of the services program (VerifierPool), which shares nothing with the services or a
// game running beside them, and several children replay at once.
#include <chrono>
#include <filesystem>

#include "services/ReportVerifier.h"

namespace services {

// `program` is cardivo-services, for replays in a child; empty: ReplayProgram(). A replay
// that outlasts `deadline` is refused and its child replaced.
ReportVerifier ReplayVerifier(std::filesystem::path program = {},
                              std::chrono::milliseconds deadline = std::chrono::seconds(20));

// The services program beside this one (or CARDIVO_SERVICES_PROGRAM when set).
std::filesystem::path ReplayProgram();

}  // namespace services
