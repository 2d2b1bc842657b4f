#include "assets/Theme.h"

#include <cmath>
#include <functional>
#include <string>
#include <map>
#include <optional>
#include <utility>

#include "assets/Badges.h"
#include "assets/CardBacks.h"
#include "assets/CardFaces.h"
#include "assets/MetaArt.h"
#include "assets/Music.h"
#include "assets/SoundEffects.h"
#include "assets/TableArt.h"
#include "assets/Widgets.h"
#include "engine/Lettering.h"

namespace theme {

namespace {

std::string Size(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

// A picture of a known size painted when it is first drawn: a panel that is never opened, or a
// run with no screen at all, never pays for it. `Alone`: shapes and colours only, painted
// outside the painting lock (no fonts, nothing shared with other pictures).
enum Painting { kShared, kAlone };
// The painter returns a whole sprite, but just its pixels are used; the name and size come from
// the arguments. `w` and `h` must therefore match what `paint` produces. Pass `kAlone` only for a
// painter that touches no state shared with another picture.
SpritePtr PaintedOnFirstUse(std::string name, int w, int h, std::function<SpritePtr()> paint,
                            Painting painting = kShared) {
    return engine::Sprite::FromTexture(engine::Texture::OnFirstUse(
        std::move(name), w, h, [paint = std::move(paint)] { return paint()->texture->Pixels(); },
        painting == kAlone));
}

// What a group of pictures painted together made: painted when the first member is, and let go
// of once every member has taken its own pixels (a member paints once, under the painting lock).
template <class Made>
class Together {
public:
    explicit Together(std::function<Made()> paint) : paint_(std::move(paint)) {}
    // One more member, before any is painted.
    void Join() { ++waiting_; }
    template <class Pick>
    SpritePtr Take(Pick pick) {
        if (!made_) made_ = paint_();
        SpritePtr sprite = pick(*made_);
        if (--waiting_ == 0) made_.reset();
        return sprite;
    }

private:
    std::function<Made()> paint_;
    std::optional<Made> made_;
    size_t waiting_ = 0;
};

// The badges are lettered together (they share their fonts).
struct LazyBadges {
    using Group = Together<art::Badges>;
    std::shared_ptr<Group> painted = std::make_shared<Group>(
        [] { return art::MakeBadges(engine::DefaultFontFolders()); });
    SpritePtr Badge(std::string name, int w, int h, SpritePtr art::Badges::*which) const {
        painted->Join();
        return PaintedOnFirstUse(std::move(name), w, h, [p = painted, which] {
            return p->Take([which](const art::Badges& badges) { return badges.*which; });
        });
    }
    SpritePtr twentyOne = Badge("popup: 21", 300, 200, &art::Badges::twentyOne);
    SpritePtr oops = Badge("popup: oops", 300, 200, &art::Badges::oops);
    SpritePtr fiveCards = Badge("popup: five-card 21", 420, 220, &art::Badges::fiveCards);
    SpritePtr threeSevens = Badge("popup: three sevens", 420, 220, &art::Badges::threeSevens);
    SpritePtr streak = Badge("popup: streak", 360, 160, &art::Badges::streak);
    SpritePtr stay = Badge("popup: stay", 240, 120, &art::Badges::stay);
    SpritePtr stayBonus = Badge("popup: stay bonus", 300, 180, &art::Badges::stayBonus);
    SpritePtr timesUp = Badge("banner: time's up", 1000, 260, &art::Badges::timesUp);
    SpritePtr completed = Badge("banner: completed", 1000, 260, &art::Badges::completed);
};

// Building the object letters nothing; it only sets up the painters, so the first call is cheap.
const LazyBadges& Badges() {
    static const LazyBadges badges;
    return badges;
}

// How many designs the art has; a test holds these to what it paints.
constexpr size_t kCardBacks = art::kCardBackCount;
// Has to equal the number of cloths MakeBackgrounds paints. With 6 here and five painted, the
// sixth picture would throw when drawn; with 4, the last cloth would never be offered.
constexpr size_t kCloths = 5;

// Pictures painted together: all of them the first time one is drawn, each then keeping its
// own pixels. The list is known before: `count` pictures of `w` x `h`.
SpriteList PaintedTogether(const std::string& name, size_t count, int w, int h,
                           std::function<SpriteList()> paint) {
    auto painted = std::make_shared<Together<SpriteList>>(std::move(paint));
    SpriteList list;
    for (size_t i = 0; i < count; ++i) {
        painted->Join();
        list.push_back(PaintedOnFirstUse(name + " " + std::to_string(i + 1), w, h, [painted, i] {
            return painted->Take([i](const SpriteList& all) { return all.at(i); });
        }));
    }
    return list;
}

// Pictures made per size, kept for the next control of the same size.
template <class Make>
SpritePtr PerSize(std::map<std::pair<int, int>, SpritePtr>& made, engine::Vector2 size, Make make) {
    // Rounding first lets nearly equal controls share a picture: widths 239.6 and 240.3 both
    // become 240. A zero or negative size becomes 1, so a picture is never asked for without
    // pixels.
    const int w = std::max(1, static_cast<int>(std::lround(size.x)));
    const int h = std::max(1, static_cast<int>(std::lround(size.y)));
    // Indexing a map inserts a null pointer for a new size, which marks it as not made yet; the
    // reference then stores the new sprite in place.
    SpritePtr& sprite = made[{w, h}];
    if (!sprite) sprite = make(w, h);
    return sprite;
}

}  // namespace

const SpriteList& CardFaces(bool fourColour) {
    if (fourColour) {
        static const SpriteList faces =
            art::MakeCardFaces(engine::DefaultFontFolders(), art::kFourColourInks);
        return faces;
    }
    static const SpriteList faces = art::MakeCardFaces(engine::DefaultFontFolders());
    return faces;
}

const SpriteList& CardBacks() {
    // Each painted alone when first drawn: the menu shows one of them.
    static const SpriteList backs = [] {
        SpriteList list;
        // `i` is captured by value because the painter runs long after the loop has ended. Names
        // count from 1, so design 0 is "back 1".
        for (size_t i = 0; i < kCardBacks; ++i)
            list.push_back(PaintedOnFirstUse("back " + std::to_string(i + 1), 240, 336,
                                             [i] { return art::MakeCardBack(i); }, kAlone));
        return list;
    }();
    return backs;
}

SpritePtr CardShadow() {
    // A 240 x 336 card plus kShadowMargin on both sides: 240 + 2 * 16 = 272 and 336 + 2 * 16 =
    // 368. Changing the margin means changing these numbers.
    static const SpritePtr shadow =
        PaintedOnFirstUse("card shadow", 272, 368, art::MakeCardShadow, kAlone);
    return shadow;
}

SpritePtr HighlightFrame() {
    // Sized like the shadow but with kHighlightMargin: 240 + 2 * 24 = 288 and 336 + 2 * 24 = 384.
    static const SpritePtr frame =
        PaintedOnFirstUse("highlight frame", 288, 384, art::MakeHighlightFrame, kAlone);
    return frame;
}

const SpriteList& Backgrounds() {
    // Painted as a set because MakeBackgrounds works out the grain and shading once and reuses
    // them for every cloth. The size is written twice, for the declared pictures and for the
    // painter, and the two must agree.
    static const SpriteList felts = PaintedTogether(
        "felt", kCloths, 270, 480, [] { return art::MakeBackgrounds(270, 480); });
    return felts;
}

const SpriteList& BackgroundThumbnails() {
    // Painted afresh at half size, not scaled down from the full felts. The clouding follows the
    // width, with cells of 32 pixels here against 64 there, so both show the same pattern.
    static const SpriteList thumbnails =
        PaintedTogether("felt thumbnail", kCloths, 135, 240,
                        [] { return art::MakeBackgrounds(135, 240); });
    return thumbnails;
}

SpritePtr LaneSlot() {
    static const SpritePtr slot = PaintedOnFirstUse("lane slot", 240, 336, art::MakeLaneSlot, kAlone);
    return slot;
}

SpritePtr StockEnabled() {
    static const SpritePtr stock =
        PaintedOnFirstUse("stock: can turn", 240, 336, art::MakeStockEnabled, kAlone);
    return stock;
}

SpritePtr StockBlocked() {
    static const SpritePtr stock =
        PaintedOnFirstUse("stock: blocked", 240, 336, art::MakeStockBlocked, kAlone);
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
    // Buttons and panels keep separate maps; in a shared one, a panel would be given the button
    // already made at its size.
    static std::map<std::pair<int, int>, SpritePtr> made;
    return PerSize(made, size, [](int w, int h) {
        // Takes the rounded `w` and `h` from `PerSize`, not the requested size, so the name, the
        // declared size and the painted pixels agree.
        return PaintedOnFirstUse("button " + Size(w, h), w, h,
                                 [w, h] { return art::MakeButton(w, h); }, kAlone);
    });
}

SpritePtr Panel(engine::Vector2 size) {
    static std::map<std::pair<int, int>, SpritePtr> made;
    return PerSize(made, size, [](int w, int h) {
        return PaintedOnFirstUse("panel " + Size(w, h), w, h,
                                 [w, h] { return art::MakePanel(w, h); }, kAlone);
    });
}

SpritePtr ParticleDot() {
    static const SpritePtr dot = PaintedOnFirstUse("particle dot", 48, 48, art::MakeParticleDot, kAlone);
    return dot;
}

SpritePtr Sparkle() {
    static const SpritePtr sparkle = PaintedOnFirstUse("sparkle", 64, 64, art::MakeSparkle, kAlone);
    return sparkle;
}

SpritePtr Glow() {
    static const SpritePtr glow = PaintedOnFirstUse("glow", 256, 256, art::MakeGlow, kAlone);
    return glow;
}

const ClipList& EffectClips() {
    // The position of a clip is part of the result: CardFlick is at 0 and RisingArpeggio at 7.
    // Code that picks by index depends on this order, so a clip inserted in the middle shifts
    // those after it.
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

void PaintMenuArtAhead() {
    std::vector<std::shared_ptr<const engine::Texture>> art;
    auto add = [&](const SpritePtr& sprite) { art.push_back(sprite->texture); };
    for (const SpritePtr& meta : {Coin(), BoxDefault(), BoxShadow(), BoxUnlocked(), CoinsInBox(),
                                  DayCell(), DayChosen(), WinMark(), CrownMark()})
        add(meta);
    for (const SpritePtr& sprite : BackgroundThumbnails()) add(sprite);
    engine::Texture::PaintAhead(art);
}

void PaintTableArtAhead() {
    std::vector<std::shared_ptr<const engine::Texture>> art;
    auto add = [&](const SpritePtr& sprite) { art.push_back(sprite->texture); };
    auto addAll = [&](const SpriteList& list) {
        for (const SpritePtr& sprite : list) add(sprite);
    };
    // The table as a deal shows it, then what a match brings up; before what the menu's
    // screens still wait for.
    addAll(Backgrounds());
    addAll(CardBacks());
    for (const SpritePtr& slot : {LaneSlot(), StockEnabled(), StockBlocked(), CardShadow(),
                                  HighlightFrame()})
        add(slot);
    addAll(CardFaces());
    for (const SpritePtr& effect :
         {Glow(), Sparkle(), ParticleDot(), TwentyOnePopup(), OopsPopup(), FiveCardPopup(),
          ThreeSevensPopup(), StreakPopup(), StayPopup(), StayBonusPopup(), TimesUpBanner(),
          CompletedBanner()})
        add(effect);
    engine::Texture::PaintAhead(art, true);
}

void SynthesiseSoundsAhead() {
    std::vector<ClipPtr> clips = {MusicClip(), ClickClip()};
    // Both calls return a reference to the same static list, so `begin` and `end` belong to one
    // vector; a function returning by value would break this.
    clips.insert(clips.end(), EffectClips().begin(), EffectClips().end());
    clips.push_back(ScoreClip());
    clips.push_back(HighScoreClip());
    engine::AudioClip::SynthesiseAhead(clips);
}

}  // namespace theme
