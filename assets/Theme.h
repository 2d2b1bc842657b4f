#pragma once
// The look and sound of the table: colours, and the pictures and clips the scenes hand to
// their components. Everything is drawn or synthesised in code on first use and kept for the
// life of the program; nothing is loaded from outside but the DejaVu fonts.
//
// Pictures are made at the size the 1080 x 1920 canvas draws them (sizes below in pixels =
// canvas units), except the felt: soft cloth loses nothing at a quarter of that, stretched.
// Art with its own colours is meant to be shown with a white image colour; buttons are grey
// and take their colour from the image colour.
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
inline constexpr engine::Color kStayDisabled{0.9f, 0.92f, 0.95f, 0.4f};
inline constexpr engine::Color kEnd{0.75f, 0.22f, 0.2f, 1};
inline constexpr engine::Color kEndButton{0.13f, 0.13f, 0.16f, 0.92f};
inline constexpr engine::Color kEndLabel{1, 0.62f, 0.56f, 1};
inline constexpr engine::Color kCaption{1, 1, 1, 0.78f};
inline constexpr engine::Color kTextRim{0, 0, 0, 0.8f};
inline constexpr engine::Color kTwentyOne{0.95f, 0.7f, 0.1f, 1};
inline constexpr engine::Color kBonus{0.6f, 0.25f, 0.85f, 1};
inline constexpr engine::Color kStreak{0.95f, 0.45f, 0.1f, 1};
inline constexpr engine::Color kOops{0.85f, 0.15f, 0.15f, 1};
inline constexpr engine::Color kShadow{0, 0, 0, 0.35f};
inline constexpr engine::Color kShade{0, 0, 0, 0.6f};
inline constexpr engine::Color kPanel{0.1f, 0.13f, 0.2f, 0.97f};

using SpritePtr = std::shared_ptr<const engine::Sprite>;
using ClipPtr = std::shared_ptr<const engine::AudioClip>;
using SpriteList = std::vector<SpritePtr>;
using ClipList = std::vector<ClipPtr>;

// Cards, 240 x 336. Faces in face-index order (Clubs Ace to King, then Diamonds, Hearts,
// Spades); five backs.
// The faces in two colours, or with a colour of its own for each suit.
const SpriteList& CardFaces(bool fourColour = false);
const SpriteList& CardBacks();
// 272 x 368: a card's rectangle grown by 16 on every side; drawn under a lifted card.
SpritePtr CardShadow();
// 288 x 384: a card's rectangle grown by 24 on every side; a gold glow round a drop target.
SpritePtr HighlightFrame();

// The table: five felts (270 x 480) and their thumbnails (135 x 240) in the same order, and
// card-sized slots for an empty lane and for the stock that can or cannot be turned.
const SpriteList& Backgrounds();
const SpriteList& BackgroundThumbnails();
SpritePtr LaneSlot();
SpritePtr StockEnabled();
SpritePtr StockBlocked();

// Score popups, with their words lettered in.
SpritePtr TwentyOnePopup();    // 300 x 200
SpritePtr OopsPopup();         // 300 x 200
SpritePtr FiveCardPopup();     // 420 x 220, the five-card 21
SpritePtr ThreeSevensPopup();  // 420 x 220
SpritePtr StreakPopup();       // 360 x 160
SpritePtr StayPopup();         // 240 x 120
SpritePtr StayBonusPopup();    // 300 x 180
// End-of-match ribbons, 1000 x 260.
SpritePtr TimesUpBanner();
SpritePtr CompletedBanner();

// Controls and effects. Buttons and panels are made once per size (canvas units).
SpritePtr Button(engine::Vector2 size);
SpritePtr Panel(engine::Vector2 size);
SpritePtr ParticleDot();  // 48 x 48, white, soft edged
SpritePtr Sparkle();      // 64 x 64, white four-pointed star
SpritePtr Glow();         // 256 x 256, warm rays, to sit behind a popup

// One clip per sound effect of the match, in effect order: NewCard, CardToColumn, Score21,
// OopsOnRoll, OnStay, OnGameComplete, OnTimesUp, OnRoll.
const ClipList& EffectClips();
ClipPtr MusicClip();  // loops without a seam
ClipPtr ClickClip();
ClipPtr ScoreClip();  // the score counting up: a run of rising ticks
ClipPtr HighScoreClip();

// For a game with a window and a painter thread running, painted on that thread from now on:
// the art of the screens around the menu (the felt thumbnails, the rewards and the calendar),
// and, once a match is on its way, the table's pictures and its popups in the order a match
// needs them. The table's art waits for the match: the menu never shows it.
void PaintMenuArtAhead();
void PaintTableArtAhead();

// For a game with a sound device: every clip synthesised on a worker from now on, the music
// first, instead of in the frame that first plays it.
void SynthesiseSoundsAhead();

}  // namespace theme
