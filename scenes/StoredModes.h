#pragma once
// The stored hand layout and modes, as the player data loads them, reach the match and the
// settings screen through the scene: the player data knows neither.
class GameData;

namespace scenes {
void ConnectStoredModes(GameData& data);
}  // namespace scenes
