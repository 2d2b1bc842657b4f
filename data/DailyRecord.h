#pragma once
// Whether the record of the last daily win has reached the services: each of its writes is
// known by its path as the outbox keeps it, and the outbox says when the services answer it.
// Safe from any thread (the outbox tells on its own).
#include <string>

namespace dailyrecord {

// A new win is being recorded: what an earlier one wrote no longer counts.
void Begin();
// One more write of it, by its database path; called before the write is handed over.
void Writes(const std::string& path);
// Every write of it has been handed over (none, when an earlier result stands).
void Finish();
// Finished, and the services acknowledged every write of it; false once one was refused.
bool Acknowledged();

}  // namespace dailyrecord
