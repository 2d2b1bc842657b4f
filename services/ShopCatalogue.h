#pragma once
// The shop's catalogue in the file store: the price lists Data/Backs and Data/Backgrounds (one
// price per line, in catalogue order) and the pictures Backs/Back_N.png,
// Backgrounds/Background_N.png and Backgrounds/Miniatures/Background_N.png, N from 1.
#include <atomic>
#include <filesystem>

namespace services {

// Paints and writes the catalogue into `root` unless its price lists are there already. Each
// file appears whole (written aside, then renamed); the price lists come last, so a store left
// half-written by a stop is painted again on the next start. Returns early once `cancelled`.
void WriteShopCatalogue(const std::filesystem::path& root, const std::atomic<bool>& cancelled);

}  // namespace services
