#include "replay/MatchRecord.h"

#include <zlib.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/Base64.h"
#include "engine/Hmac.h"
#include "engine/Time.h"

namespace replay {

// The binary form: "CDVR", a version byte, the body's length as a varint, then the body
// compressed with zlib (whose checksum also catches a damaged body). Integers in the body are
// LEB128 varints (signed ones zigzagged); floats and doubles go as their bits, so nothing is
// rounded on the way. Frame steps are coded against the one before: a step of whole window
// ticks as the change in ticks, a run of equal steps as its length, any other float as its
// bits. Pointer points are the change from the point before, in canvas sixteenths.
// A record of an entry has, after its outcome, a mark, the entry and the player, and its bytes
// end with the seal: the HMAC-SHA-256 of every byte before it. Older records end at the outcome.

namespace {

constexpr char kMagic[4] = {'C', 'D', 'V', 'R'};
constexpr size_t kMaxBodyBytes = 4u << 20;

// The low two bits of a step's varint. The bits above hold the zigzagged change in ticks, the
// run's length, or nothing for kBits, whose float follows in four bytes.
enum StepCode : uint64_t { kTicks = 0, kRepeat = 1, kBits = 2 };

// Keeps small negative numbers short as varints: 0, -1, 1, -2 become 0, 1, 2, 3. The shift by 63
// gives all ones for a negative number, so -3 becomes 5.
uint64_t ZigZag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
// Halving gives the size and the low bit the sign: 5 becomes 2, which the all-ones mask flips to
// -3.
int64_t UnZigZag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

// Appends fields to a growing byte string; for each kind of field the Reader has a counterpart
// that takes the same bytes.
class Writer {
public:
    void Byte(uint8_t b) { out_.push_back(static_cast<char>(b)); }
    void Varint(uint64_t v) {
        while (v >= 0x80) {
            // Seven bits a byte, lowest first, with the high bit meaning that more follow; the
            // cast drops what lies above. 300 is written as AC 02.
            Byte(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        Byte(static_cast<uint8_t>(v));
    }
    void Signed(int64_t v) { Varint(ZigZag(v)); }
    void Fixed32(uint32_t v) {
        for (int i = 0; i < 4; ++i) Byte(static_cast<uint8_t>(v >> (8 * i)));
    }
    void Fixed64(uint64_t v) {
        for (int i = 0; i < 8; ++i) Byte(static_cast<uint8_t>(v >> (8 * i)));
    }
    void Float(float f) { Fixed32(std::bit_cast<uint32_t>(f)); }
    void Double(double d) { Fixed64(std::bit_cast<uint64_t>(d)); }
    void Text(std::string_view s) {
        Varint(s.size());
        out_.append(s);
    }
    void Point(engine::Vector2 p) {
        Float(p.x);
        Float(p.y);
    }
    std::string& bytes() { return out_; }

private:
    std::string out_;
};

// Reads the body; every read checks what is left and throws BadRecord with the field's name.
struct BadRecord : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Walks over bytes it does not own, so they must outlive the reader. pos_ never passes the end,
// because Byte and Text are the only methods that move it and both check first.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    uint8_t Byte(const char* what) {
        if (pos_ >= in_.size()) throw BadRecord(std::string("truncated at ") + what);
        return static_cast<uint8_t>(in_[pos_++]);
    }
    uint64_t Varint(const char* what) {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = Byte(what);
            // The tenth byte has room for one bit of the 64; a larger value, or a tenth byte with
            // its continuation bit set, leaves the loop for the throw.
            if (shift == 63 && b > 1) break;
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        throw BadRecord(std::string("a number too long at ") + what);
    }
    // A varint that must lie in [low, high].
    int64_t Bounded(const char* what, int64_t low, int64_t high, bool isSigned) {
        // isSigned must match the writing side, Signed or Varint. An unsigned value is compared
        // with high before the cast, since 2^63 or more would turn negative in v; high must
        // therefore not be negative.
        const uint64_t raw = Varint(what);
        if (!isSigned && raw > static_cast<uint64_t>(high))
            throw BadRecord(std::string(what) + " out of range");
        const int64_t v = isSigned ? UnZigZag(raw) : static_cast<int64_t>(raw);
        if (v < low || v > high) throw BadRecord(std::string(what) + " out of range");
        return v;
    }
    uint32_t Fixed32(const char* what) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte(what)) << (8 * i);
        return v;
    }
    uint64_t Fixed64(const char* what) {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(Byte(what)) << (8 * i);
        return v;
    }
    // A finite float in [low, high].
    float Float(const char* what, float low, float high) {
        const float f = std::bit_cast<float>(Fixed32(what));
        // The finite test is needed on its own: for a NaN both comparisons are false, and it would
        // pass as in range.
        if (!std::isfinite(f) || f < low || f > high)
            throw BadRecord(std::string(what) + " out of range");
        return f;
    }
    double Double(const char* what, double low, double high) {
        const double d = std::bit_cast<double>(Fixed64(what));
        if (!std::isfinite(d) || d < low || d > high)
            throw BadRecord(std::string(what) + " out of range");
        return d;
    }
    std::string Text(const char* what, size_t max) {
        const auto n = static_cast<size_t>(Bounded(what, 0, static_cast<int64_t>(max), false));
        if (in_.size() - pos_ < n) throw BadRecord(std::string("truncated at ") + what);
        std::string s(in_.substr(pos_, n));
        pos_ += n;
        return s;
    }
    engine::Vector2 Point(const char* what, float reach) {
        const float x = Float(what, -reach, reach);
        return {x, Float(what, -reach, reach)};
    }
    bool AtEnd() const { return pos_ == in_.size(); }
    size_t position() const { return pos_; }

private:
    std::string_view in_;
    size_t pos_ = 0;
};

constexpr float kMaxScreen = 16384;
constexpr float kMaxStep = 1;
constexpr int64_t kMaxTicks = engine::kFrameTicksPerSecond;  // a step of at most 1 s
constexpr float kPointReach = 1e6f;
constexpr int64_t kMaxCoordinate = int64_t{1} << 27;

// Whole ticks whose step is exactly this float, when there are.
std::optional<int64_t> TicksOf(float step) {
    // Rounds to the nearest tick, then turns the tick back into a float and demands the very same
    // value. A near miss returns nullopt and goes out as raw bits, so a replay gets the float that
    // was recorded.
    const double ticks = std::round(static_cast<double>(step) * engine::kFrameTicksPerSecond);
    if (ticks < 1 || ticks > kMaxTicks) return std::nullopt;
    const auto t = static_cast<int64_t>(ticks);
    if (engine::StepOfTicks(t) != step) return std::nullopt;
    return t;
}

bool IsPointer(RecordedEvent::Kind k) {
    return k == RecordedEvent::Kind::Down || k == RecordedEvent::Kind::Move ||
           k == RecordedEvent::Kind::Up;
}

bool IsKnownKey(int32_t key) {
    for (const engine::KeyName& k : engine::kKeyNames)
        if (key == static_cast<int32_t>(k.key)) return true;
    return false;
}

// ReadStart must take these in the same order and form. A flag written as a byte of 0 or 1 reads
// back through Bounded, because a varint below 128 is that same single byte.
void WriteStart(Writer& w, const StartState& s) {
    w.Point(s.screen);
    w.Double(s.clock.time);
    w.Varint(s.clock.frame);
    w.Varint(s.clock.fixedStep);
    w.Double(s.clock.accumulator);
    w.Point(s.pointer.position);
    w.Point(s.pointer.lastPosition);
    w.Point(s.pointer.pressPosition);
    w.Byte(s.pointer.held ? 1 : 0);
    w.Varint(static_cast<uint64_t>(s.pointer.touchCount));
    w.Float(s.carried.deltaHorizontal);
    w.Float(s.carried.deltaVertical);
    w.Float(s.carried.deltaVerticalClosed);
    w.Float(s.carried.screenScaleFactor);
    w.Varint(static_cast<uint64_t>(s.carried.orientation));
    w.Varint(static_cast<uint64_t>(s.carried.menu));
    w.Signed(s.carried.highscore);
    w.Signed(s.firstTime);
    w.Signed(s.inGameTutorial);
    w.Signed(s.bestScore);
}

StartState ReadStart(Reader& r) {
    StartState s;
    s.screen = r.Point("screen size", kMaxScreen);
    if (s.screen.x < 1 || s.screen.y < 1) throw BadRecord("screen size out of range");
    s.clock.time = r.Double("clock time", 0, 1e9);
    s.clock.frame = static_cast<uint64_t>(r.Bounded("clock frame", 0, int64_t{1} << 40, false));
    s.clock.fixedStep =
        static_cast<uint64_t>(r.Bounded("clock fixed step", 0, int64_t{1} << 40, false));
    s.clock.accumulator = r.Double("clock accumulator", 0, 1);
    s.pointer.position = r.Point("pointer", kPointReach);
    s.pointer.lastPosition = r.Point("pointer", kPointReach);
    s.pointer.pressPosition = r.Point("pointer", kPointReach);
    s.pointer.held = r.Bounded("pointer held", 0, 1, false) != 0;
    s.pointer.touchCount = static_cast<int>(r.Bounded("touch count", 0, 10, false));
    s.carried.deltaHorizontal = r.Float("layout spacing", 0, 10000);
    s.carried.deltaVertical = r.Float("layout spacing", 0, 10000);
    s.carried.deltaVerticalClosed = r.Float("layout spacing", 0, 10000);
    s.carried.screenScaleFactor = r.Float("scale factor", 1e-4f, 1e4f);
    s.carried.orientation =
        static_cast<engine::ScreenOrientation>(r.Bounded("orientation", 0, 5, false));
    s.carried.menu = static_cast<ScreenMenu>(r.Bounded("menu", 0, 63, false));
    s.carried.highscore =
        static_cast<int>(r.Bounded("high score", INT32_MIN, INT32_MAX, true));
    s.firstTime = static_cast<int32_t>(r.Bounded("first-time mark", INT32_MIN, INT32_MAX, true));
    s.inGameTutorial =
        static_cast<int32_t>(r.Bounded("tutorial mark", INT32_MIN, INT32_MAX, true));
    s.bestScore = static_cast<int32_t>(r.Bounded("best score", INT32_MIN, INT32_MAX, true));
    return s;
}

// For steps of 100, 100, 100, 100 and 101 ticks, the first is a change of 100, zigzagged to 200
// and shifted to 800; the next three are a run, 3 << 2 | 1 = 13; the last is a change of 1,
// zigzagged to 2 and shifted to 8.
void WriteSteps(Writer& w, const std::vector<float>& steps) {
    w.Varint(steps.size());
    int64_t lastTicks = 0;
    for (size_t i = 0; i < steps.size();) {
        size_t same = 0;
        // A run repeats the step before it, so the first step can never start one. Bits are
        // compared, not values, so only identical floats join a run.
        if (i > 0)
            while (i + same < steps.size() &&
                   std::bit_cast<uint32_t>(steps[i + same]) == std::bit_cast<uint32_t>(steps[i - 1]))
                ++same;
        // A single repeat falls through: after a tick step it is a change of 0, which is one zero
        // byte, no longer than a run would be.
        if (same > 1) {
            w.Varint((uint64_t{same} << 2) | kRepeat);
            i += same;
            continue;
        }
        if (std::optional<int64_t> ticks = TicksOf(steps[i])) {
            w.Varint((ZigZag(*ticks - lastTicks) << 2) | kTicks);
            // Moves only on tick steps. Raw floats and runs leave it alone, and ReadSteps does the
            // same; otherwise the next change would be counted from another base.
            lastTicks = *ticks;
        } else {
            w.Varint(kBits);
            w.Float(steps[i]);
        }
        ++i;
    }
}

std::vector<float> ReadSteps(Reader& r) {
    const auto count =
        static_cast<size_t>(r.Bounded("frame count", 0, static_cast<int64_t>(kMaxFrames), false));
    std::vector<float> steps;
    steps.reserve(count);
    int64_t lastTicks = 0;
    while (steps.size() < count) {
        const uint64_t code = r.Varint("frame step");
        switch (code & 3) {
            case kRepeat: {
                // A run needs a step before it, must hold at least one, and may not exceed the
                // frames still owed.
                const uint64_t n = code >> 2;
                if (steps.empty() || n < 1 || n > count - steps.size())
                    throw BadRecord("a run of frame steps out of range");
                steps.insert(steps.end(), n, steps.back());
                break;
            }
            case kTicks: {
                // Limits the change before it is added, so the sum stays well inside int64_t; the
                // range of the result is tested next. Code 8 after 100 ticks is a change of 1, so
                // 101.
                if ((code >> 2) > (uint64_t{1} << 32)) throw BadRecord("frame step out of range");
                const int64_t ticks = lastTicks + UnZigZag(code >> 2);
                if (ticks < 1 || ticks > kMaxTicks) throw BadRecord("frame step out of range");
                steps.push_back(engine::StepOfTicks(ticks));
                lastTicks = ticks;
                break;
            }
            case kBits:
                if (code != kBits) throw BadRecord("unknown frame step code");
                steps.push_back(r.Float("frame step", 0, kMaxStep));
                if (!(steps.back() > 0)) throw BadRecord("frame step out of range");
                break;
            default: throw BadRecord("unknown frame step code");
        }
    }
    return steps;
}

void WriteEvents(Writer& w, const std::vector<RecordedEvent>& events) {
    w.Varint(events.size());
    uint32_t frame = 0;
    engine::CanvasPoint last{};
    for (const RecordedEvent& e : events) {
        w.Varint(e.frame - frame);
        frame = e.frame;
        w.Byte(static_cast<uint8_t>(e.kind));
        switch (e.kind) {
            case RecordedEvent::Kind::Down:
            case RecordedEvent::Kind::Move:
            case RecordedEvent::Kind::Up:
                w.Signed(int64_t{e.at.x} - last.x);
                w.Signed(int64_t{e.at.y} - last.y);
                last = e.at;
                break;
            case RecordedEvent::Kind::Key:
            case RecordedEvent::Kind::Touches: w.Varint(static_cast<uint64_t>(e.value)); break;
            case RecordedEvent::Kind::Screen: w.Point(e.screen); break;
            case RecordedEvent::Kind::Wheel: w.Signed(e.value); break;
            case RecordedEvent::Kind::Back:
            case RecordedEvent::Kind::FocusLost:
            case RecordedEvent::Kind::Close: break;
        }
    }
}

std::vector<RecordedEvent> ReadEvents(Reader& r, size_t frames) {
    const auto count =
        static_cast<size_t>(r.Bounded("event count", 0, static_cast<int64_t>(kMaxEvents), false));
    std::vector<RecordedEvent> events;
    events.reserve(count);
    int64_t frame = 0;
    engine::CanvasPoint last{};
    for (size_t i = 0; i < count; ++i) {
        RecordedEvent e;
        frame += r.Bounded("event frame", 0, static_cast<int64_t>(kMaxFrames), false);
        if (frame >= static_cast<int64_t>(frames)) throw BadRecord("an event after the last frame");
        e.frame = static_cast<uint32_t>(frame);
        const uint8_t kind = r.Byte("event kind");
        if (kind > static_cast<uint8_t>(RecordedEvent::Kind::Wheel))
            throw BadRecord("unknown event kind");
        e.kind = static_cast<RecordedEvent::Kind>(kind);
        if (IsPointer(e.kind)) {
            const int64_t x = last.x + r.Bounded("pointer move", -2 * kMaxCoordinate,
                                                 2 * kMaxCoordinate, true);
            const int64_t y = last.y + r.Bounded("pointer move", -2 * kMaxCoordinate,
                                                 2 * kMaxCoordinate, true);
            if (x < -kMaxCoordinate || x > kMaxCoordinate || y < -kMaxCoordinate ||
                y > kMaxCoordinate)
                throw BadRecord("pointer out of range");
            e.at = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
            last = e.at;
        } else if (e.kind == RecordedEvent::Kind::Key) {
            e.value = static_cast<int32_t>(r.Bounded("key", 0, 255, false));
            if (!IsKnownKey(e.value)) throw BadRecord("unknown key");
        } else if (e.kind == RecordedEvent::Kind::Touches) {
            e.value = static_cast<int32_t>(r.Bounded("touch count", 0, 10, false));
        } else if (e.kind == RecordedEvent::Kind::Wheel) {
            e.value = static_cast<int32_t>(
                r.Bounded("wheel steps", -engine::kMaxWheelSteps, engine::kMaxWheelSteps, true));
        } else if (e.kind == RecordedEvent::Kind::Screen) {
            e.screen = r.Point("screen size", kMaxScreen);
            if (e.screen.x < 1 || e.screen.y < 1) throw BadRecord("screen size out of range");
        }
        events.push_back(e);
    }
    return events;
}

std::string Deflate(const std::string& body) {
    // size goes in as the room available, compressBound's worst case, and comes back as the bytes
    // used, to which out is then cut.
    uLongf size = compressBound(static_cast<uLong>(body.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(body.data()), static_cast<uLong>(body.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("a match record could not be compressed");
    out.resize(size);
    return out;
}

// Inflates into exactly `length` bytes, no more: a body that claims little and holds much is
// refused, not unpacked. `after`: the bytes that follow the packed body.
std::string Inflate(std::string_view packed, size_t length, std::string_view& after) {
    std::string out(length, '\0');
    uLongf size = static_cast<uLongf>(length);
    uLong consumed = static_cast<uLong>(packed.size());
    const int rc = uncompress2(reinterpret_cast<Bytef*>(out.data()), &size,
                               reinterpret_cast<const Bytef*>(packed.data()), &consumed);
    if (rc == Z_BUF_ERROR && size == length) throw BadRecord("the body is longer than it says");
    if (rc != Z_OK) throw BadRecord("the body is damaged");
    if (size != length) throw BadRecord("the body is shorter than it says");
    after = packed.substr(consumed);
    return out;
}

}  // namespace

double MatchRecord::Seconds() const {
    double total = 0;
    for (float s : steps) total += s;
    return total;
}

std::string Encode(const MatchRecord& record) {
    Writer body;
    body.Text(record.tournament);
    body.Signed(record.matchId);
    body.Varint(record.platformSeed);
    body.Varint(record.engineSeed);
    WriteStart(body, record.start);
    WriteSteps(body, record.steps);
    WriteEvents(body, record.events);
    body.Byte(record.claimed ? 1 : 0);
    if (record.claimed) {
        body.Signed(record.claimed->finalScore);
        body.Signed(record.claimed->scorev);
        body.Signed(record.claimed->steps);
        body.Varint(static_cast<uint64_t>(record.claimed->state));
        body.Float(record.claimed->timeLeft);
        body.Fixed64(record.claimed->tableDigest);
    }
    if (record.entry) {
        if (record.entry->secret.empty())
            throw std::logic_error("a record of an entry is sealed with the entry's secret");
        body.Byte(1);
        body.Signed(record.entry->id);
        body.Signed(record.entry->player);
    }
    Writer out;
    for (char c : kMagic) out.Byte(static_cast<uint8_t>(c));
    out.Byte(static_cast<uint8_t>(record.version));
    out.Varint(body.bytes().size());
    out.bytes() += Deflate(body.bytes());
    if (record.entry)
        out.bytes() += engine::DigestBytes(engine::HmacSha256(record.entry->secret, out.bytes()));
    return out.bytes();
}

bool SealHolds(std::string_view bytes, std::string_view secret) {
    if (bytes.size() < kRecordMacBytes || secret.empty()) return false;
    const std::string_view sealed = bytes.substr(0, bytes.size() - kRecordMacBytes);
    return engine::SameDigest(engine::DigestBytes(engine::HmacSha256(secret, sealed)),
                              bytes.substr(sealed.size()));
}

std::optional<MatchRecord> Decode(std::string_view bytes, std::string& reason) {
    try {
        if (bytes.size() > kMaxRecordBytes)
            throw BadRecord("larger than " + std::to_string(kMaxRecordBytes) + " bytes");
        if (bytes.size() < 6 || std::memcmp(bytes.data(), kMagic, 4) != 0)
            throw BadRecord("not a match record");
        Reader header(bytes.substr(4));
        const uint8_t version = header.Byte("version");
        if (version < kOldestRecordVersion || version > kRecordVersion)
            throw BadRecord("record version " + std::to_string(version) + ", this game reads " +
                            std::to_string(kOldestRecordVersion) + " to " +
                            std::to_string(kRecordVersion));
        const auto length = static_cast<size_t>(
            header.Bounded("body length", 1, static_cast<int64_t>(kMaxBodyBytes), false));
        std::string_view after;
        const std::string body = Inflate(bytes.substr(4 + header.position()), length, after);
        if (!after.empty() && after.size() != kRecordMacBytes)
            throw BadRecord("bytes after the body");
        const std::string mac(after);
        Reader r(body);
        MatchRecord record;
        record.version = version;
        record.tournament = r.Text("tournament", kMaxTournamentBytes);
        record.matchId = r.Bounded("match", INT64_MIN / 2, INT64_MAX / 2, true);
        record.platformSeed = r.Varint("platform seed");
        record.engineSeed = r.Varint("engine seed");
        record.start = ReadStart(r);
        record.steps = ReadSteps(r);
        record.events = ReadEvents(r, record.steps.size());
        if (r.Bounded("outcome mark", 0, 1, false) == 1) {
            ClaimedOutcome c;
            c.finalScore = static_cast<int32_t>(r.Bounded("final score", INT32_MIN, INT32_MAX, true));
            c.scorev = static_cast<int32_t>(r.Bounded("score", INT32_MIN, INT32_MAX, true));
            c.steps = static_cast<int32_t>(r.Bounded("placements", 0, 1000, true));
            c.state = static_cast<int32_t>(r.Bounded("state", 0, 6, false));
            c.timeLeft = r.Float("clock", -1e6f, 1e6f);
            c.tableDigest = r.Fixed64("table digest");
            record.claimed = c;
        }
        if (!r.AtEnd()) {
            r.Bounded("entry mark", 1, 1, false);
            RecordEntry e;
            e.id = r.Bounded("entry", 1, INT64_MAX / 2, true);
            e.player = r.Bounded("player", 0, INT64_MAX / 2, true);
            e.mac = mac;
            record.entry = e;
        }
        if (!r.AtEnd()) throw BadRecord("bytes after the record");
        if (record.entry && mac.empty()) throw BadRecord("a record of an entry without its seal");
        if (!record.entry && !mac.empty()) throw BadRecord("bytes after the body");
        return record;
    } catch (const BadRecord& e) {
        reason = std::string("malformed match record: ") + e.what();
        return std::nullopt;
    }
}

std::string ToBase64(std::string_view bytes) {
    return engine::EncodeBase64(bytes);
}

std::optional<std::string> FromBase64(std::string_view text, std::string& reason) {
    // The length of padded Base64 for the largest record: a limit of 10 bytes would allow (10 + 2)
    // / 3 * 4 = 16 characters. Tested before the text is copied.
    if (text.size() > (kMaxRecordBytes + 2) / 3 * 4) {
        reason = "malformed match record: larger than " + std::to_string(kMaxRecordBytes) + " bytes";
        return std::nullopt;
    }
    std::string padded(text);
    // One character over a group of four holds 6 bits, less than a byte, so no padding could
    // complete it.
    if (padded.size() % 4 == 1) {
        reason = "malformed match record: base64 cut short";
        return std::nullopt;
    }
    if (padded.size() % 4 != 0) {
        if (padded.find('=') != std::string::npos) {
            reason = "malformed match record: base64 padding out of place";
            return std::nullopt;
        }
        // A length of 4n + 2 gets two signs, 4n + 3 gets one.
        padded.append(4 - padded.size() % 4, '=');  // padding left off
    }
    std::optional<std::string> bytes = engine::DecodeBase64(padded);
    if (!bytes) reason = "malformed match record: not base64";
    return bytes;
}

}  // namespace replay
