/*
 * Plays audio clips through SDL_mixer, with one source playing one sound at a time. Play converts
 * a clip to the device's sample format, keeps the result in clips_ for later plays, and starts it
 * on a mixer channel. A clip that isn't ready puts its source in waiting_; StartReady, which has
 * to be called repeatedly, has such clips converted on the painter thread and starts them at the
 * position they would have reached by then. A source is in waiting_ or in voices_, not in both,
 * and channelOwner_ mirrors voices_ by channel number. If no driver opens, the device stays silent
 * and Play does nothing.
 */
#include "engine/sdl/SdlAudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Log.h"
#include "engine/sdl/SdlLibraries.h"

namespace engine::sdl {

namespace {
// These are what Open asks for; conversion uses what Mix_QuerySpec reports afterwards, which may
// differ.
constexpr int kFrequency = 44100;
constexpr int kChunkFrames = 1024;
constexpr int kFirstChannels = 16;
// Set by the constructor once a driver has opened and cleared by the destructor, so a second
// device made meanwhile stays silent instead of sharing the channels.
bool g_deviceOpen = false;
// How far behind its time a sound converted ahead may start (seconds): unheard in music.
constexpr double kLateStart = 0.25;  // SDL_mixer has one set of channels for the whole process

// Loaded by the constructor before anything else is called.
const SdlMixerLibrary& Mixer() {
    return *SdlMixerLibrary::Get(nullptr);
}

// Clamps to 0..1 before scaling, so with a MIX_MAX_VOLUME of 128, 0.5 gives 64 and 1.7 gives 128.
int MixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

// Tries the drivers in order and stops at the first that opens; an empty name leaves the choice to
// SDL. The failures before it are gathered for the log, so a fallback is reported too.
SdlAudioDevice::SdlAudioDevice(const std::vector<std::string>& drivers) {
    if (drivers.empty()) return;  // asked for silence
    if (g_deviceOpen) {
        Log::Error("Sound is off: another sound device is already open");
        return;
    }
    if (std::string why; !SdlMixerLibrary::Get(&why)) {
        Log::Warning("Sound is off: " + why);
        return;
    }
    std::string reasons;
    for (const std::string& driver : drivers) {
        std::string error;
        if (Open(driver, &error)) break;
        reasons +=
            (reasons.empty() ? "" : "; ") + (driver.empty() ? "default" : driver) + ": " + error;
    }
    if (!open_) {
        Log::Warning("Sound is off: no audio driver opened (" + reasons + ")");
        return;
    }
    if (!reasons.empty())
        Log::Warning("Sound goes to the '" + driver_ + "' driver (" + reasons + ")");
    g_deviceOpen = true;
    Mixer().Mix_AllocateChannels(kFirstChannels);
    channelOwner_.resize(kFirstChannels);
}

bool SdlAudioDevice::Open(const std::string& driver, std::string* error) {
    // An explicit driver must win over SDL_AUDIODRIVER, which is what failed before it.
    if (!driver.empty())
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    bool opened = started && Mixer().Mix_OpenAudio(kFrequency, AUDIO_S16SYS, 2, kChunkFrames) == 0;
    // Put back as soon as the driver is chosen, or a later try with an empty name would still be
    // forced onto this one.
    if (!driver.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (opened && Mixer().Mix_QuerySpec(&frequency_, &format_, &channels_) == 0) {
        Mixer().Mix_CloseAudio();
        opened = false;
    }
    // The error text is taken before the subsystem is shut down, since that could replace it. Only
    // an SDL_InitSubSystem that succeeded is undone, because SDL counts these calls in pairs.
    if (!opened) {
        *error = SDL_GetError();
        if (started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    open_ = audioStarted_ = true;
    const char* name = SDL_GetCurrentAudioDriver();
    driver_ = name ? name : "";
    return true;
}

void SdlAudioDevice::ChunkDeleter::operator()(Mix_Chunk* c) const {
    Mixer().Mix_FreeChunk(c);
}

// Channels are halted first, as they read the sample memory that voices_ and clips_ own. The
// chunks are then freed while the mixer is still open, and SDL's audio goes last.
SdlAudioDevice::~SdlAudioDevice() {
    if (!open_) return;
    Mixer().Mix_HaltChannel(-1);
    voices_.clear();
    clips_.clear();
    Mixer().Mix_CloseAudio();
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_deviceOpen = false;
}

// Uses no state of the device, taking the format as a parameter, so that PrepareAhead can run it
// on the painter thread. Returns nullptr when the layout is refused or the conversion fails.
std::unique_ptr<SdlAudioDevice::Sound> SdlAudioDevice::Convert(
    const Format& to, const AudioClip& clip, const std::vector<int16_t>& samples) {
    // Samples must form whole frames across the channels. SDL holds lengths in an int and the
    // buffer may grow during conversion, so the input is held to an eighth of that range,
    // 268435455 bytes.
    if (clip.channels < 1 || clip.channels > 8 || clip.sampleRate < 1000 ||
        clip.sampleRate > 384000 || samples.size() % static_cast<size_t>(clip.channels) != 0 ||
        samples.size() * 2 > static_cast<size_t>(INT32_MAX) / 8) {
        Log::Warning("Sound '" + clip.name + "' can't be played: its sample layout is wrong");
        return nullptr;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.channels), clip.sampleRate,
                          to.format, static_cast<Uint8>(to.channels), to.frequency) < 0) {
        Log::Warning("Sound '" + clip.name + "' can't be converted: " + SDL_GetError());
        return nullptr;
    }
    auto sound = std::make_unique<Sound>();
    const size_t length = samples.size() * sizeof(int16_t);
    // SDL converts in place, so the buffer needs room for the largest intermediate step: 2000
    // bytes with a len_mult of 4 take 8000. The surplus is cut off afterwards.
    sound->bytes.resize(length * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(sound->bytes.data(), samples.data(), length);
    cvt.buf = sound->bytes.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        Log::Warning("Sound '" + clip.name + "' can't be converted: " + SDL_GetError());
        return nullptr;
    }
    sound->bytes.resize(static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
    sound->bytes.shrink_to_fit();
    // The chunk points into bytes without copying them, so bytes must not be resized from here on
    // and has to live as long as the chunk. That is why the shrinking comes before this.
    sound->chunk.reset(
        Mixer().Mix_QuickLoad_RAW(sound->bytes.data(), static_cast<Uint32>(sound->bytes.size())));
    if (!sound->chunk) return nullptr;
    return sound;
}

// Looks the clip up by the address of its samples, its rate and its channel count, converting it
// on a miss. A failed conversion is stored as nullptr too, so it isn't tried again on the next
// play.
const SdlAudioDevice::Sound* SdlAudioDevice::SoundFor(const AudioClip& clip) {
    // Sounds of clips nobody holds any more go first, so their addresses are never confused.
    std::erase_if(clips_, [](const auto& c) { return c.second.samples.expired(); });
    ClipKey key{clip.Sampled().get(), clip.sampleRate, clip.channels};
    auto it = clips_.find(key);
    if (it == clips_.end())
        it = clips_.emplace(key, Converted{clip.samples, Convert(format(), clip, *clip.samples)})
                 .first;
    return it->second.sound.get();
}

// Makes a separate copy of the sound that begins at the given time. Returns nullptr when the start
// rounds to frame 0 or lies at or past the end; StartVoice then plays the whole sound.
std::unique_ptr<SdlAudioDevice::Sound> SdlAudioDevice::StartingAt(const Format& of,
                                                                  const Sound& sound,
                                                                  double seconds, bool loop) {
    // The cut must fall on a whole frame or the channels would swap. In 16-bit stereo a frame is 4
    // bytes, so 0.5 s at 44100 Hz is frame 22050, byte 88200.
    const size_t frameBytes = static_cast<size_t>(of.channels) * (SDL_AUDIO_BITSIZE(of.format) / 8);
    const size_t frames = sound.bytes.size() / frameBytes;
    const size_t start = static_cast<size_t>(std::lround(seconds * of.frequency));
    if (start == 0 || start >= frames) return nullptr;
    auto tail = std::make_unique<Sound>();
    auto from = sound.bytes.begin() + static_cast<long>(start * frameBytes);
    tail->bytes.assign(from, sound.bytes.end());
    // A loop that starts part-way goes on with the beginning: play the turned-round copy.
    if (loop) tail->bytes.insert(tail->bytes.end(), sound.bytes.begin(), from);
    tail->chunk.reset(
        Mixer().Mix_QuickLoad_RAW(tail->bytes.data(), static_cast<Uint32>(tail->bytes.size())));
    if (!tail->chunk) return nullptr;
    return tail;
}

// Ended sounds are cleaned up here, when their channel is wanted again, not at the moment they
// end. The mixer counts a paused channel as playing, so a paused voice keeps its place. With all
// channels busy their number is doubled, 16 to 32, and the first new one is returned; -1 means the
// mixer gave no more.
int SdlAudioDevice::FreeChannel() {
    for (size_t ch = 0; ch < channelOwner_.size(); ++ch) {
        const std::optional<uint64_t>& owner = channelOwner_[ch];
        if (owner && Mixer().Mix_Playing(static_cast<int>(ch))) continue;
        if (owner) voices_.erase(*owner);  // its sound has ended
        channelOwner_[ch].reset();
        return static_cast<int>(ch);
    }
    const int first = static_cast<int>(channelOwner_.size());
    const int grown = Mixer().Mix_AllocateChannels(first * 2);
    if (grown <= first) return -1;
    channelOwner_.resize(static_cast<size_t>(grown));
    return first;
}

void SdlAudioDevice::Release(uint64_t source) {
    waiting_.erase(source);
    auto it = voices_.find(source);
    if (it == voices_.end()) return;
    // Halted before the voice is erased, because the voice may own the very chunk being played.
    Mixer().Mix_HaltChannel(it->second.channel);
    channelOwner_[static_cast<size_t>(it->second.channel)].reset();
    voices_.erase(it);
}

void SdlAudioDevice::Play(uint64_t source, const AudioClip& clip, float volume, bool loop,
                          float offsetSeconds) {
    if (!open_) return;
    Release(source);  // a source plays one sound at a time
    if (!clip.ready()) {
        // Notes the time of the request, so the wait can be added to the offset later. The clip is
        // kept by plain pointer and must outlive the wait, unless the source is stopped first.
        waiting_[source] = {&clip, volume, loop, false, offsetSeconds, SDL_GetPerformanceCounter(), nullptr};
        return;
    }
    if (!clip.Sampled() || clip.Sampled()->empty()) return;
    const Sound* sound = SoundFor(clip);
    if (!sound) return;
    StartVoice(source, clip, *sound,
               offsetSeconds > 0 ? StartingAt(format(), *sound, offsetSeconds, loop) : nullptr,
               volume, loop);
}

// Expects a source without a voice, since emplace would leave an existing one in place; Play calls
// Release first, and StartReady takes sources out of waiting_. The channel gets its owner only
// once playback has begun, so after a failure it is still free.
void SdlAudioDevice::StartVoice(uint64_t source, const AudioClip& clip, const Sound& sound,
                                std::unique_ptr<Sound> fromOffset, float volume, bool loop) {
    Voice voice;
    voice.fromOffset = std::move(fromOffset);
    Mix_Chunk* chunk = voice.fromOffset ? voice.fromOffset->chunk.get() : sound.chunk.get();
    voice.channel = FreeChannel();
    if (voice.channel < 0) {
        Log::Warning("Sound '" + clip.name + "' can't be played: no mixer channel is free");
        return;
    }
    // A channel keeps the volume of its last sound, so it is set before playback starts.
    Mixer().Mix_Volume(voice.channel, MixerVolume(volume));
    if (Mixer().Mix_PlayChannel(voice.channel, chunk, loop ? -1 : 0) < 0) {
        Log::Warning("Sound '" + clip.name + "' can't be played: " + Mix_GetError());
        return;
    }
    channelOwner_[static_cast<size_t>(voice.channel)] = source;
    voices_.emplace(source, std::move(voice));
}

void SdlAudioDevice::Stop(uint64_t source) {
    Release(source);
}

// The position the sound would have now, had it started when asked. A loop of 2 s asked to start
// at 1.5 s that has waited 1 s gives 2.5, wrapped to 0.5. Meant for entries that aren't paused, as
// time since the last Pause call is counted.
double SdlAudioDevice::OffsetOf(const Waiting& w, Uint64 now) {
    double offset = w.offset + static_cast<double>(now - w.since) /
                                   static_cast<double>(SDL_GetPerformanceFrequency());
    if (w.loop && w.clip->length > 0) offset = std::fmod(offset, w.clip->length);
    return offset;
}

// Returns nullptr when there are no samples or the job isn't accepted; StartReady then starts the
// sound through Play, which converts it on the calling thread.
std::shared_ptr<SdlAudioDevice::Prepared> SdlAudioDevice::PrepareAhead(const Waiting& w,
                                                                       Uint64 now) const {
    AudioClip::Samples samples = w.clip->Sampled();
    if (!samples || samples->empty()) return nullptr;
    auto prepared = std::make_shared<Prepared>();
    // Cut where it will be a frame or two from now, when the conversion is done.
    prepared->offset = OffsetOf(w, now);
    // The job shares what it reads: the clip may go while it runs.
    auto clip = std::make_shared<AudioClip>();
    clip->name = w.clip->name;
    clip->sampleRate = w.clip->sampleRate;
    clip->channels = w.clip->channels;
    const bool posted = Painter::Post([prepared, clip, samples, to = format(), loop = w.loop] {
        prepared->sound = Convert(to, *clip, *samples);
        if (prepared->sound && prepared->offset > 0)
            prepared->tail = StartingAt(to, *prepared->sound, prepared->offset, loop);
        // Pairs with the acquire load in StartReady: whoever sees done as true also sees the
        // finished sound and tail, which must not be touched before that.
        prepared->done.store(true, std::memory_order_release);
    });
    return posted ? prepared : nullptr;
}

void SdlAudioDevice::StartReady() {
    const Uint64 now = SDL_GetPerformanceCounter();
    std::vector<uint64_t> ready;
    // Sources are only collected here, because starting them erases from waiting_, which would
    // upset this loop. One whose conversion is still running is left for a later call.
    for (auto& [source, w] : waiting_) {
        if (w.paused || !w.clip->ready()) continue;
        const ClipKey key{w.clip->Sampled().get(), w.clip->sampleRate, w.clip->channels};
        if (!w.prepared && !clips_.count(key)) w.prepared = PrepareAhead(w, now);
        if (w.prepared && !w.prepared->done.load(std::memory_order_acquire)) continue;
        ready.push_back(source);
    }
    for (uint64_t source : ready) {
        // Moved out and erased first, so that the entry outlives the Release inside Play and the
        // source is never in both maps.
        Waiting w = std::move(waiting_[source]);
        waiting_.erase(source);
        const double offset = OffsetOf(w, now);
        if (!w.loop && offset >= w.clip->length) continue;  // it would have ended while it waited
        if (!w.prepared || !w.prepared->sound) {
            Play(source, *w.clip, w.volume, w.loop, static_cast<float>(offset));
            continue;
        }
        const AudioClip::Samples& samples = w.clip->Sampled();
        const ClipKey key{samples.get(), w.clip->sampleRate, w.clip->channels};
        // Two sources may have converted the same clip. The first result is stored; the second
        // emplace finds the key taken and yields the stored sound.
        const Sound& sound =
            *clips_.emplace(key, Converted{samples, std::move(w.prepared->sound)}).first->second.sound;
        // Cut where it was due a moment ago, unless a pause meanwhile moved it.
        std::unique_ptr<Sound> tail = std::move(w.prepared->tail);
        // A tail cut for 1.00 s is kept at 1.05 s and cut anew at 1.40 s. A loop that wrapped
        // meanwhile, from 1.95 s to 0.02 s, also shows a large difference and is cut anew.
        if (std::abs(offset - w.prepared->offset) > kLateStart)
            tail = offset > 0 ? StartingAt(format(), sound, offset, w.loop) : nullptr;
        StartVoice(source, *w.clip, sound, std::move(tail), w.volume, w.loop);
    }
}

void SdlAudioDevice::SetVolume(uint64_t source, float volume) {
    if (auto it = waiting_.find(source); it != waiting_.end()) it->second.volume = volume;
    if (auto it = voices_.find(source); it != voices_.end())
        Mixer().Mix_Volume(it->second.channel, MixerVolume(volume));
}

void SdlAudioDevice::Pause(uint64_t source, bool paused) {
    if (auto it = waiting_.find(source); it != waiting_.end()) {
        Waiting& w = it->second;
        const Uint64 now = SDL_GetPerformanceCounter();
        // Time waited so far moves into the offset and the clock restarts, so paused time doesn't
        // count: 2 s of waiting, 5 s paused and 1 s more give 3 s.
        if (paused && !w.paused)
            w.offset += static_cast<double>(now - w.since) /
                        static_cast<double>(SDL_GetPerformanceFrequency());
        w.paused = paused;
        w.since = now;
        return;
    }
    auto it = voices_.find(source);
    if (it == voices_.end()) return;
    if (paused) {
        Mixer().Mix_Pause(it->second.channel);
    } else {
        Mixer().Mix_Resume(it->second.channel);
    }
}

// An ended voice can linger in voices_, so the mixer is asked; it reports paused channels as
// playing, hence the second test. A source still waiting for its clip gives false.
bool SdlAudioDevice::isPlaying(uint64_t source) const {
    auto it = voices_.find(source);
    if (it == voices_.end()) return false;
    return Mixer().Mix_Playing(it->second.channel) && !Mixer().Mix_Paused(it->second.channel);
}

}  // namespace engine::sdl
