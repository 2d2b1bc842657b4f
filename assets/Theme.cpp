#include "assets/Theme.h"

#include <cmath>
#include <functional>
#include <string>
#include <map>
#include <utility>

#include "assets/Badges.h"
#include "assets/CardBacks.h"
#include "assets/CardFaces.h"
#include "assets/Music.h"
#include "assets/SoundEffects.h"
#include "assets/TableArt.h"
#include "assets/Widgets.h"
#include "engine/sdl/TextRenderer.h"

namespace theme {

namespace {

const art::Badges& Badges() {
    static const art::Badges badges = art::MakeBadges(engine::sdl::DefaultFontFolders());
    return badges;
}

// Pictures made per size, kept for the next control of the same size.
template <class Make>
SpritePtr PerSize(std::map<std::pair<int, int>, SpritePtr>& made, engine::Vector2 size, Make make) {
    const int w = std::max(1, static_cast<int>(std::lround(size.x)));
    const int h = std::max(1, static_cast<int>(std::lround(size.y)));
    SpritePtr& sprite = made[{w, h}];
    if (!sprite) sprite = make(w, h);
    return sprite;
}

std::string Size(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

// A picture of a known size painted when it is first drawn: a panel that is never opened, or a
// run with no screen at all, never pays for it.
SpritePtr PaintedOnFirstUse(std::string name, int w, int h, std::function<SpritePtr()> paint) {
    return engine::Sprite::FromTexture(engine::Texture::OnFirstUse(
        std::move(name), w, h, [paint = std::move(paint)] { return paint()->texture->Pixels(); }));
}

}  // namespace

const SpriteList& CardFaces() {
    static const SpriteList faces = art::MakeCardFaces(engine::sdl::DefaultFontFolders());
    return faces;
}

const SpriteList& CardBacks() {
    static const SpriteList backs = art::MakeCardBacks();
    return backs;
}

SpritePtr CardShadow() {
    static const SpritePtr shadow = art::MakeCardShadow();
    return shadow;
}

SpritePtr HighlightFrame() {
    static const SpritePtr frame = art::MakeHighlightFrame();
    return frame;
}

const SpriteList& Backgrounds() {
    static const SpriteList felts = art::MakeBackgrounds(270, 480);
    return felts;
}

const SpriteList& BackgroundThumbnails() {
    static const SpriteList thumbnails = art::MakeBackgrounds(135, 240);
    return thumbnails;
}

SpritePtr LaneSlot() {
    static const SpritePtr slot = art::MakeLaneSlot();
    return slot;
}

SpritePtr StockEnabled() {
    static const SpritePtr stock = art::MakeStockEnabled();
    return stock;
}

SpritePtr StockBlocked() {
    static const SpritePtr stock = art::MakeStockBlocked();
    return stock;
}

SpritePtr TwentyOnePopup() {
    return Badges().twentyOne;
}
SpritePtr OopsPopup() {
    return Badges().oops;
}
SpritePtr FiveCardPopup() {
    return Badges().fiveCards;
}
SpritePtr ThreeSevensPopup() {
    return Badges().threeSevens;
}
SpritePtr StreakPopup() {
    return Badges().streak;
}
SpritePtr StayPopup() {
    return Badges().stay;
}
SpritePtr StayBonusPopup() {
    return Badges().stayBonus;
}
SpritePtr TimesUpBanner() {
    return Badges().timesUp;
}
SpritePtr CompletedBanner() {
    return Badges().completed;
}

SpritePtr Button(engine::Vector2 size) {
    static std::map<std::pair<int, int>, SpritePtr> made;
    return PerSize(made, size, [](int w, int h) {
        return PaintedOnFirstUse("button " + Size(w, h), w, h, [w, h] { return art::MakeButton(w, h); });
    });
}

SpritePtr Panel(engine::Vector2 size) {
    static std::map<std::pair<int, int>, SpritePtr> made;
    return PerSize(made, size, [](int w, int h) {
        return PaintedOnFirstUse("panel " + Size(w, h), w, h, [w, h] { return art::MakePanel(w, h); });
    });
}

SpritePtr ParticleDot() {
    static const SpritePtr dot = art::MakeParticleDot();
    return dot;
}

SpritePtr Sparkle() {
    static const SpritePtr sparkle = art::MakeSparkle();
    return sparkle;
}

SpritePtr Glow() {
    static const SpritePtr glow = art::MakeGlow();
    return glow;
}

const ClipList& EffectClips() {
    static const ClipList clips = {sound::CardFlick(), sound::CardThud(),      sound::BrightChord(),
                                   sound::Oops(),      sound::StayBlip(),      sound::Fanfare(),
                                   sound::Buzzer(),    sound::RisingArpeggio()};
    return clips;
}

ClipPtr MusicClip() {
    static const ClipPtr clip = sound::TableMusic();
    return clip;
}

ClipPtr ClickClip() {
    static const ClipPtr clip = sound::Click();
    return clip;
}

ClipPtr ScoreClip() {
    static const ClipPtr clip = sound::ScoreRoll();
    return clip;
}

ClipPtr HighScoreClip() {
    static const ClipPtr clip = sound::HighScoreJingle();
    return clip;
}

}  // namespace theme
