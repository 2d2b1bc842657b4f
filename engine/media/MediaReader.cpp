/*
 * Opens an MP4 file within fixed limits, hands out its H.264 pictures one at a time as packed
 * pixels with a time in seconds, and decodes its sound in one go to 44100 Hz stereo. Open checks
 * the container, picks the picture track and readies a decoder, all kept in Impl. Each NextFrame
 * then pulls one frame through DecodeNext and passes it to Convert, which carries the last time
 * forward from picture to picture. ReadAudio takes just the path from Impl and builds its own
 * container, decoder and resampler, so it leaves the picture position alone.
 */
#include "engine/media/MediaReader.h"

#include <algorithm>
#include <filesystem>

#include "engine/media/Ffmpeg.h"

namespace engine::media {

namespace {

// Opens the file's container: MP4 family only, local files only.
FormatInput OpenContainer(const std::string& path, std::string* error) {
    // The size is taken once here and serves twice: for the limit below and for the index check at
    // the end.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || !std::filesystem::is_regular_file(path, ec)) {
        *error = "no such file";
        return nullptr;
    }
    // The limit is 64 << 20 = 67108864 bytes; a file of exactly that size still passes.
    if (size > static_cast<uintmax_t>(kMaxFileBytes)) {
        *error = "the file is larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return nullptr;
    }
    AVDictionary* options = nullptr;
    // The three lists narrow what FFmpeg may use while probing: local files, the MP4 family of
    // demuxers, and the H.264, AAC and MP3 codecs. They must be in the dictionary before
    // avformat_open_input, which is where they take effect.
    Ffmpeg().av_dict_set(&options, "protocol_whitelist", "file", 0);
    Ffmpeg().av_dict_set(&options, "format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2", 0);
    Ffmpeg().av_dict_set(&options, "codec_whitelist", "h264,aac,mp3", 0);
    AVFormatContext* raw = nullptr;
    const int opened = Ffmpeg().avformat_open_input(&raw, path.c_str(),
                                                    Ffmpeg().av_find_input_format("mp4"), &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed whether the open
    // worked or not.
    Ffmpeg().av_dict_free(&options);
    if (opened < 0) {
        *error = "not an MP4 file: " + ErrorText(opened);
        return nullptr;
    }
    // Ownership starts here: a failed avformat_open_input has already freed the context, and from
    // now on every early return closes the file.
    FormatInput input(raw);
    if (const int found = Ffmpeg().avformat_find_stream_info(input.get(), nullptr); found < 0) {
        *error = "its tracks cannot be read: " + ErrorText(found);
        return nullptr;
    }
    // A download cut short still has its whole index when the index comes first: every sample
    // it lists must lie inside the file.
    for (unsigned s = 0; s < input->nb_streams; ++s) {
        AVStream* stream = input->streams[s];
        const int entries = Ffmpeg().avformat_index_get_entries_count(stream);
        for (int i = 0; i < entries; ++i) {
            const AVIndexEntry* entry = Ffmpeg().avformat_index_get_entry(stream, i);
            // A sample ends at pos + size. In a file of 1000000 bytes, an entry at 999000 with
            // 4000 bytes ends at 1003000, so the file is refused; one ending exactly at 1000000
            // passes.
            if (entry && entry->pos + entry->size > static_cast<int64_t>(size)) {
                *error = "the file is cut off (" + std::to_string(size) +
                         " bytes, its index "
                         "reaches " +
                         std::to_string(entry->pos + entry->size) + ")";
                return nullptr;
            }
        }
    }
    return input;
}

// Builds an opened decoder from the track's stored parameters. The parameters, thread count and
// time base have to be set before avcodec_open2, since the decoder sets itself up from them.
CodecContext OpenDecoder(const AVStream& stream, std::string* error) {
    const AVCodec* codec = Ffmpeg().avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec) {
        *error = "no decoder for its codec";
        return nullptr;
    }
    CodecContext context(Ffmpeg().avcodec_alloc_context3(codec));
    if (!context || Ffmpeg().avcodec_parameters_to_context(context.get(), stream.codecpar) < 0) {
        *error = "its codec parameters are wrong";
        return nullptr;
    }
    context->thread_count = 2;  // the machine is shared with the game's own frame loop
    // Tells the decoder the unit of the packets' timestamps, which are passed on in the track's
    // own time base.
    context->pkt_timebase = stream.time_base;
    if (const int opened = Ffmpeg().avcodec_open2(context.get(), codec, nullptr); opened < 0) {
        *error = "its decoder does not open: " + ErrorText(opened);
        return nullptr;
    }
    return context;
}

// Turns a timestamp in ticks of `base` into seconds: 45000 ticks of 1/90000 give 0.5.
double Seconds(int64_t value, AVRational base) {
    return static_cast<double>(value) * av_q2d(base);
}

}  // namespace

// What one open video holds between calls. The packet and frame are allocated through the FFmpeg
// table as the object is built, so LoadFfmpeg must have succeeded before an Impl is made.
struct MediaReader::Impl {
    std::string path;
    FormatInput input;
    CodecContext decoder;
    int stream = -1;
    bool hasAudio = false;
    double length = 0;
    double frameRate = 0;
    // The track's first timestamp, in its own ticks; Convert subtracts it so that times count from
    // zero.
    int64_t startPts = 0;
    // Time of the last converted picture in seconds; below zero means there has been none yet.
    double lastTime = -1;
    // Passed to DecodeNext by reference and kept across NextFrame calls, so draining the decoder
    // at the end of the file can go on over several calls.
    bool draining = false;
    PacketPtr packet{Ffmpeg().av_packet_alloc()};
    FramePtr frame{Ffmpeg().av_frame_alloc()};
    SwsContext* scale = nullptr;  // kept between pictures of the same size

    // A raw pointer suits sws_getCachedContext, which may free the context it is given and return
    // another; what is left at the end is freed here, and null is fine.
    ~Impl() { Ffmpeg().sws_freeContext(scale); }

    // The decoded frame in the engine's pixel layout.
    std::optional<VideoFrame> Convert(std::string* error) {
        // The size comes from the decoded frame and not from the track header, as an H.264 stream
        // can change size midway. Checking it again keeps the pixel buffer within kMaxSide on each
        // side.
        const int w = frame->width, h = frame->height;
        if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
            *error = "a picture of " + std::to_string(w) + "x" + std::to_string(h) + " pixels";
            return std::nullopt;
        }
        // Width and height are the same on both sides, so this changes only the pixel format.
        // RGB32_1 is a native-endian 32-bit value with red in the top byte and alpha in the
        // lowest, matching VideoFrame's 0xRRGGBBAA on either byte order.
        scale = Ffmpeg().sws_getCachedContext(
            scale, w, h, static_cast<AVPixelFormat>(frame->format), w, h, AV_PIX_FMT_RGB32_1,
            SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scale) {
            *error = "its pictures cannot be converted";
            return std::nullopt;
        }
        VideoFrame out;
        out.width = w;
        out.height = h;
        out.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(out.pixels.data()), nullptr, nullptr,
                              nullptr};
        // Rows are packed without padding: a picture 540 wide has a stride of 2160 bytes, which is
        // what the size of `pixels` assumes.
        int strides[4] = {w * 4, 0, 0, 0};
        // sws_scale returns the number of rows it wrote, so anything but the full height counts as
        // a failure.
        if (Ffmpeg().sws_scale(scale, frame->data, frame->linesize, 0, h, planes, strides) != h) {
            *error = "a picture did not convert";
            return std::nullopt;
        }
        const AVStream& s = *input->streams[stream];
        const int64_t pts = frame->best_effort_timestamp;
        // A frame with no timestamp is placed one frame after the last: at 25 frames a second, 2.0
        // is followed by 2.04. With no known rate the step is 1/30 s, and a first picture gets 0.
        if (pts == AV_NOPTS_VALUE) {
            out.time = lastTime < 0 ? 0 : lastTime + (frameRate > 0 ? 1 / frameRate : 1.0 / 30);
        } else {
            // With startPts 1024 and ticks of 1/15360, a pts of 1536 gives 512 / 15360, about
            // 0.033 s. Frames stamped before the start are held at 0.
            out.time = std::max(0.0, Seconds(pts - startPts, s.time_base));
        }
        lastTime = out.time;
        // Gives the decoded buffers back now that the pixels are copied into `out`.
        Ffmpeg().av_frame_unref(frame.get());
        return out;
    }
};

MediaReader::MediaReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MediaReader::~MediaReader() = default;

// Checks run from cheap to costly: library, container, track, codec, size and length, and the
// decoder last. Every failure sets the reason and returns null, and the half-built Impl frees what
// it holds. `error` must point to a string.
std::unique_ptr<MediaReader> MediaReader::Open(const std::string& path, std::string* error) {
    if (!LoadFfmpeg(error)) return nullptr;
    QuietLibraries();
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->input = OpenContainer(path, error);
    if (!impl->input) return nullptr;
    AVFormatContext& input = *impl->input;
    impl->stream = Ffmpeg().av_find_best_stream(&input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (impl->stream < 0) {
        *error = "it has no pictures";
        return nullptr;
    }
    AVStream& video = *input.streams[impl->stream];
    if (video.codecpar->codec_id != AV_CODEC_ID_H264) {
        *error = std::string("its pictures are not H.264 but ") +
                 Ffmpeg().avcodec_get_name(video.codecpar->codec_id);
        return nullptr;
    }
    const int w = video.codecpar->width, h = video.codecpar->height;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        *error = "its pictures are " + std::to_string(w) + "x" + std::to_string(h) +
                 " pixels (at most " + std::to_string(kMaxSide) + " a side)";
        return nullptr;
    }
    // FFmpeg gives the duration in units of 1/AV_TIME_BASE, that is microseconds: 12500000 becomes
    // 12.5 s. An unknown duration leaves the length at 0.
    if (input.duration != AV_NOPTS_VALUE && input.duration > 0)
        impl->length = static_cast<double>(input.duration) / AV_TIME_BASE;
    if (impl->length > kMaxSeconds) {
        *error = "it lasts " + std::to_string(impl->length) + " s (at most " +
                 std::to_string(static_cast<int>(kMaxSeconds)) + ")";
        return nullptr;
    }
    const AVRational rate = Ffmpeg().av_guess_frame_rate(&input, &video, nullptr);
    // The rate is a fraction, so 30000/1001 becomes about 29.97. An unknown rate has a zero in it
    // and leaves frameRate at 0, which Convert allows for.
    if (rate.num > 0 && rate.den > 0) impl->frameRate = av_q2d(rate);
    impl->startPts = video.start_time == AV_NOPTS_VALUE ? 0 : video.start_time;
    // Records just that a sound track exists; ReadAudio can still refuse it for its format or fail
    // to decode it.
    impl->hasAudio =
        Ffmpeg().av_find_best_stream(&input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    // Other tracks are never read.
    for (unsigned s = 0; s < input.nb_streams; ++s)
        if (static_cast<int>(s) != impl->stream) input.streams[s]->discard = AVDISCARD_ALL;
    impl->decoder = OpenDecoder(video, error);
    if (!impl->decoder) return nullptr;
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<MediaReader>(new MediaReader(std::move(impl)));
}

// The size comes from the track header, so it is known before any picture is decoded; each
// VideoFrame carries its own.
int MediaReader::width() const {
    return impl_->input->streams[impl_->stream]->codecpar->width;
}
int MediaReader::height() const {
    return impl_->input->streams[impl_->stream]->codecpar->height;
}
double MediaReader::length() const {
    return impl_->length;
}
double MediaReader::frameRate() const {
    return impl_->frameRate;
}
bool MediaReader::hasAudio() const {
    return impl_->hasAudio;
}

std::optional<VideoFrame> MediaReader::NextFrame(std::string* error) {
    Impl& m = *impl_;
    if (!DecodeNext(*m.input, *m.decoder, m.stream, *m.packet, *m.frame, m.draining, error)) {
        // An empty error means the pictures simply ended, so the prefix goes on real failures
        // alone. Callers tell the two apart the same way and should pass in an empty string.
        if (!error->empty()) *error = "a picture: " + *error;
        return std::nullopt;
    }
    return m.Convert(error);
}

std::optional<std::vector<int16_t>> MediaReader::ReadAudio(std::string* error) const {
    FormatInput input = OpenContainer(impl_->path, error);
    if (!input) return std::nullopt;
    const int index =
        Ffmpeg().av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) {
        *error = "it has no sound";
        return std::nullopt;
    }
    // Discard flags belong to this second handle, so skipping the pictures here does not affect
    // NextFrame.
    for (unsigned s = 0; s < input->nb_streams; ++s)
        if (static_cast<int>(s) != index) input->streams[s]->discard = AVDISCARD_ALL;
    CodecContext decoder = OpenDecoder(*input->streams[index], error);
    if (!decoder) return std::nullopt;
    const int rate = decoder->sample_rate;
    const int channels = decoder->ch_layout.nb_channels;
    // Bounds the sound format before the resampler is set up from it.
    if (rate < 8000 || rate > 192000 || channels < 1 || channels > 8) {
        *error = "its sound is " + std::to_string(channels) + " channels at " +
                 std::to_string(rate) + " Hz";
        return std::nullopt;
    }
    AVChannelLayout layout{};
    // Some files give a channel count without saying which speakers they are; the resampler needs
    // a real layout, so the usual one for that count is used.
    if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        Ffmpeg().av_channel_layout_default(&layout, channels);
    } else if (Ffmpeg().av_channel_layout_copy(&layout, &decoder->ch_layout) < 0) {
        *error = "its channel layout is wrong";
        return std::nullopt;
    }
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* rawResampler = nullptr;
    const int made =
        Ffmpeg().swr_alloc_set_opts2(&rawResampler, &stereo, AV_SAMPLE_FMT_S16, kSampleRate,
                                     &layout, decoder->sample_fmt, rate, 0, nullptr);
    // The resampler keeps its own copy of the layout, so this one can go at once, before the
    // result is looked at.
    Ffmpeg().av_channel_layout_uninit(&layout);
    ResamplerPtr resampler(rawResampler);
    if (made < 0 || Ffmpeg().swr_init(resampler.get()) < 0) {
        *error = "its sound cannot be resampled";
        return std::nullopt;
    }
    // Counts single values, not stereo pairs: 600 s * 44100 * 2 = 52920000. This bounds what was
    // really decoded, whatever length the file states.
    const size_t limit = static_cast<size_t>(kMaxSeconds * kSampleRate * 2);
    std::vector<int16_t> samples;
    PacketPtr packet(Ffmpeg().av_packet_alloc());
    FramePtr frame(Ffmpeg().av_frame_alloc());
    // Converts what the decoder gave (or, with no frame, what the resampler still holds).
    auto append = [&](const AVFrame* decoded) {
        const int in = decoded ? decoded->nb_samples : 0;
        // An upper bound on the pairs that can come out, counting those the resampler still holds
        // from earlier frames. The vector grows to that bound and is cut back to what was written:
        // room for 1000 pairs adds 2000 values, and 940 written leaves 1880.
        const int room = Ffmpeg().swr_get_out_samples(resampler.get(), in);
        if (room < 0) return false;
        const size_t start = samples.size();
        samples.resize(start + static_cast<size_t>(room) * 2);
        // Interleaved output has a single plane, so one pointer is enough. It is taken after the
        // resize, which may move the samples.
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(samples.data() + start)};
        const int got = Ffmpeg().swr_convert(
            resampler.get(), out, room,
            decoded ? const_cast<const uint8_t**>(decoded->extended_data) : nullptr, in);
        if (got < 0) return false;
        samples.resize(start + static_cast<size_t>(got) * 2);
        return samples.size() <= limit;
    };
    bool draining = false;
    while (DecodeNext(*input, *decoder, index, *packet, *frame, draining, error)) {
        const bool ok = append(frame.get());
        // Released before the result is tested, so both outcomes let go of the decoded buffers.
        Ffmpeg().av_frame_unref(frame.get());
        if (!ok) {
            *error = "its sound is too long or does not convert";
            return std::nullopt;
        }
    }
    // The loop ends the same way at the end of the track and on a failure; the text in `error`
    // tells them apart.
    if (!error->empty()) {
        *error = "its sound: " + *error;
        return std::nullopt;
    }
    // Changing the rate holds back a few samples inside the resampler; without this last call the
    // end of the sound would be missing.
    if (!append(nullptr)) {
        *error = "its sound does not convert";
        return std::nullopt;
    }
    return samples;
}

}  // namespace engine::media
