#pragma once
// The look and sound of the table: colours, and the pictures and clips the scenes hand to
// their components. Everything is made in code; nothing is loaded from outside.
#include <memory>
#include <vector>

#include "engine/Assets.h"
#include "engine/Math.h"

namespace theme {

inline constexpr engine::Color kTable{0.05f, 0.36f, 0.22f, 1};
inline constexpr engine::Color kLaneSlot{1, 1, 1, 0.12f};
inline constexpr engine::Color kLabel{1, 1, 1, 1};
inline constexpr engine::Color kGold{1, 0.84f, 0.2f, 1};
inline constexpr engine::Color kGreen{0, 1, 0, 1};
inline constexpr engine::Color kStay{0.16f, 0.5f, 0.9f, 1};
inline constexpr engine::Color kEnd{0.75f, 0.22f, 0.2f, 1};
inline constexpr engine::Color kTwentyOne{0.95f, 0.7f, 0.1f, 1};
inline constexpr engine::Color kBonus{0.6f, 0.25f, 0.85f, 1};
inline constexpr engine::Color kStreak{0.95f, 0.45f, 0.1f, 1};
inline constexpr engine::Color kOops{0.85f, 0.15f, 0.15f, 1};
inline constexpr engine::Color kShadow{0, 0, 0, 0.35f};
inline constexpr engine::Color kShade{0, 0, 0, 0.6f};
inline constexpr engine::Color kPanel{0.1f, 0.13f, 0.2f, 0.97f};

using SpriteList = std::vector<std::shared_ptr<const engine::Sprite>>;
using ClipList = std::vector<std::shared_ptr<const engine::AudioClip>>;

// 52 faces in face-index order (Clubs Ace to King, then Diamonds, Hearts, Spades).
const SpriteList& CardFaces();
const SpriteList& CardBacks();
const SpriteList& Backgrounds();

// One clip per sound effect of the match, in effect order.
const ClipList& EffectClips();
std::shared_ptr<const engine::AudioClip> MusicClip();
std::shared_ptr<const engine::AudioClip> ClickClip();
std::shared_ptr<const engine::AudioClip> ScoreClip();

}  // namespace theme
