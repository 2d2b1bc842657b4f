/*
 * Encodes pictures and sound into an MP4 under a temporary name and renames it into place once it
 * is complete. Create checks the settings, opens both encoders, then the file, and writes the
 * header. AddFrame and AddAudio convert their input and pass it to Impl::Send, which encodes and
 * writes packets for both tracks; sound waits in `pending` until it fills a whole encoder frame.
 * Finish must come last: it flushes both encoders, writes the trailer, closes and renames. If it
 * does not succeed, the destructor deletes the temporary file.
 */
#include "engine/media/MediaWriter.h"

#include <filesystem>
#include <vector>

#include "engine/media/Ffmpeg.h"
#include "engine/media/MediaReader.h"

namespace engine::media {

namespace {
// avformat_free_context does not close the file, so that comes first, while `pb` can still be
// reached. `pb` is null when Create failed before opening the file or Finish has already closed
// it.
struct OutputDeleter {
    void operator()(AVFormatContext* c) const {
        if (c->pb) Ffmpeg().avio_closep(&c->pb);
        Ffmpeg().avformat_free_context(c);
    }
};
using FormatOutput = std::unique_ptr<AVFormatContext, OutputDeleter>;
}  // namespace

// The state shared by Create, the Add calls and Finish. The two stream pointers belong to `output`
// and are valid as long as it is.
struct MediaWriter::Impl {
    std::filesystem::path target, temp;
    WriterSettings settings;
    FormatOutput output;
    CodecContext video, audio;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    ResamplerPtr resampler;
    SwsContext* scale = nullptr;  // kept between pictures of the same size
    FramePtr picture{Ffmpeg().av_frame_alloc()};
    FramePtr sound{Ffmpeg().av_frame_alloc()};
    PacketPtr packet{Ffmpeg().av_packet_alloc()};
    std::vector<int16_t> pending;  // samples not yet a whole sound frame
    // Pictures handed to the encoder so far, and also the next picture's timestamp, as one tick of
    // the video time base is one picture.
    int64_t frames = 0;
    // Samples per channel sent so far, which is the next sound frame's timestamp in ticks of
    // 1/44100 s.
    int64_t samplesSent = 0;
    // Set once the rename has worked; until then the destructor treats the temporary file as
    // rubbish.
    bool finished = false;

    ~Impl() {
        Ffmpeg().sws_freeContext(scale);
        if (finished) return;
        // Closes the file before removing it, since some systems refuse to delete an open file. A
        // removal that fails, or finds nothing, is ignored.
        output.reset();
        std::error_code ec;
        std::filesystem::remove(temp, ec);
    }

    // Encodes one frame (nullptr: the end of the track) and writes what comes out.
    bool Send(AVCodecContext& codec, AVStream& stream, const AVFrame* frame, std::string* error) {
        if (const int sent = Ffmpeg().avcodec_send_frame(&codec, frame); sent < 0) {
            *error = "encoding failed: " + ErrorText(sent);
            return false;
        }
        // One frame in may give no packet or several, as the encoder looks ahead and reorders.
        // Emptying it each time leaves it ready to accept the next frame.
        for (;;) {
            const int got = Ffmpeg().avcodec_receive_packet(&codec, packet.get());
            // EAGAIN means the encoder wants more input, and EOF that it is fully flushed after a
            // null frame; both end the call well.
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
            if (got < 0) {
                *error = "encoding failed: " + ErrorText(got);
                return false;
            }
            // The muxer may pick its own time base when the header is written. If it chose
            // 1/15360, picture 30 at 30 frames a second goes from pts 30 to 15360, still one
            // second.
            Ffmpeg().av_packet_rescale_ts(packet.get(), codec.time_base, stream.time_base);
            packet->stream_index = stream.index;
            // This call orders the two tracks' packets by time and takes over the packet's data,
            // leaving it blank for the next round.
            if (const int written = Ffmpeg().av_interleaved_write_frame(output.get(), packet.get());
                written < 0) {
                *error = "cannot write " + temp.string() + ": " + ErrorText(written);
                return false;
            }
        }
    }

    // Encodes the pending samples a whole sound frame at a time; at the end, the rest padded.
    bool EncodeSound(bool last, std::string* error) {
        // The encoder's frame size counts samples per channel, while `pending` holds left and
        // right values in turn, hence size * 2 throughout. With a size of 1024 and 3000 values
        // pending, one frame of 2048 goes out and 952 stay.
        const size_t size = static_cast<size_t>(audio->frame_size);
        // At the end the 952 left over would be filled with silence to 2048. An empty or exactly
        // filled buffer gets no extra frame.
        if (last && pending.size() % (size * 2) != 0)
            pending.resize((pending.size() / (size * 2) + 1) * size * 2, 0);
        size_t used = 0;
        while (pending.size() - used >= size * 2) {
            // The encoder may still hold the previous buffers, so each round drops them and
            // allocates new ones. Unref also resets the fields, which is why format, rate and
            // layout are set again.
            Ffmpeg().av_frame_unref(sound.get());
            sound->nb_samples = static_cast<int>(size);
            sound->format = audio->sample_fmt;
            sound->sample_rate = audio->sample_rate;
            if (Ffmpeg().av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout) < 0 ||
                Ffmpeg().av_frame_get_buffer(sound.get(), 0) < 0) {
                *error = "out of memory for sound";
                return false;
            }
            const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(pending.data() + used)};
            // Both sides run at the same rate, so this turns interleaved 16-bit values into planar
            // floats, as many out as in, and the converter holds nothing back to flush at the end.
            if (Ffmpeg().swr_convert(resampler.get(), sound->data, sound->nb_samples, in,
                                     sound->nb_samples) < 0) {
                *error = "the sound does not convert";
                return false;
            }
            sound->pts = samplesSent;
            samplesSent += sound->nb_samples;
            if (!Send(*audio, *audioStream, sound.get(), error)) return false;
            used += size * 2;
        }
        // Drops the encoded values in one go after the loop; what is left starts the next frame.
        pending.erase(pending.begin(), pending.begin() + static_cast<long>(used));
        return true;
    }
};

MediaWriter::MediaWriter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MediaWriter::~MediaWriter() = default;
int64_t MediaWriter::framesWritten() const {
    return impl_->frames;
}

std::unique_ptr<MediaWriter> MediaWriter::Create(const std::string& path, WriterSettings settings,
                                                 std::string* error) {
    // Sides must be even because YUV420P stores colour at half size both ways. The upper limit is
    // the reader's own, so MediaReader accepts pictures of this size.
    if (settings.width < 16 || settings.height < 16 || settings.width > kMaxSide ||
        settings.height > kMaxSide || settings.width % 2 || settings.height % 2 ||
        settings.frameRate < 1 || settings.frameRate > 120) {
        *error = "a video of " + std::to_string(settings.width) + "x" +
                 std::to_string(settings.height) + " at " + std::to_string(settings.frameRate) +
                 " fps cannot be made (even sides from 16 to " + std::to_string(kMaxSide) + ")";
        return nullptr;
    }
    if (!LoadFfmpeg(error)) return nullptr;
    QuietLibraries();
    auto m = std::make_unique<Impl>();
    m->settings = settings;
    m->target = path;
    // For "clips/a.mp4" this is "clips/.a.mp4.part". Staying in the same folder keeps the final
    // rename on one file system.
    m->temp = m->target.parent_path() / ("." + m->target.filename().string() + ".part");
    AVFormatContext* raw = nullptr;
    // The format is named outright, as the ".part" ending would not tell FFmpeg which one to use.
    if (Ffmpeg().avformat_alloc_output_context2(&raw, nullptr, "mp4", m->temp.c_str()) < 0 ||
        !raw) {
        *error = "no MP4 writer";
        return nullptr;
    }
    m->output.reset(raw);
    // MP4 stores the codec headers once for the whole file. The encoders must be told so before
    // they open, or they would put them in the stream instead.
    const bool globalHeader = m->output->oformat->flags & AVFMT_GLOBALHEADER;

    const AVCodec* h264 = Ffmpeg().avcodec_find_encoder_by_name("libx264");
    const AVCodec* aac = Ffmpeg().avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!h264 || !aac) {
        *error = h264 ? "no AAC encoder" : "no H.264 encoder (libx264)";
        return nullptr;
    }
    m->video.reset(Ffmpeg().avcodec_alloc_context3(h264));
    m->audio.reset(Ffmpeg().avcodec_alloc_context3(aac));
    if (!m->video || !m->audio) {
        *error = "out of memory";
        return nullptr;
    }
    AVCodecContext& v = *m->video;
    v.width = settings.width;
    v.height = settings.height;
    // One tick per picture lets AddFrame use its counter as the timestamp.
    v.time_base = {1, settings.frameRate};
    v.framerate = {settings.frameRate, 1};
    v.pix_fmt = AV_PIX_FMT_YUV420P;
    // A key picture at least every two seconds, so every 60 pictures at 30 a second; players can
    // seek to these.
    v.gop_size = settings.frameRate * 2;
    v.thread_count = 2;
    if (globalHeader) v.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // These are libx264's own options, so they are set on its private data, and before
    // avcodec_open2 reads them.
    Ffmpeg().av_opt_set(v.priv_data, "preset", "veryfast", 0);
    Ffmpeg().av_opt_set(v.priv_data, "crf", std::to_string(settings.quality).c_str(), 0);
    AVCodecContext& a = *m->audio;
    // Planar float is what FFmpeg's AAC encoder takes; the resampler below is set to produce it.
    a.sample_fmt = AV_SAMPLE_FMT_FLTP;
    a.sample_rate = kSampleRate;
    a.ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    a.bit_rate = 128000;
    a.time_base = {1, kSampleRate};
    if (globalHeader) a.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Both encoders open before the tracks are described, because opening fills in the codec
    // headers and the sound frame size that are needed later.
    for (AVCodecContext* codec : {&v, &a}) {
        if (const int opened = Ffmpeg().avcodec_open2(codec, codec->codec, nullptr); opened < 0) {
            *error = std::string("the ") + codec->codec->name +
                     " encoder does not open: " + ErrorText(opened);
            return nullptr;
        }
    }
    m->videoStream = Ffmpeg().avformat_new_stream(m->output.get(), nullptr);
    m->audioStream = Ffmpeg().avformat_new_stream(m->output.get(), nullptr);
    if (!m->videoStream || !m->audioStream ||
        Ffmpeg().avcodec_parameters_from_context(m->videoStream->codecpar, &v) < 0 ||
        Ffmpeg().avcodec_parameters_from_context(m->audioStream->codecpar, &a) < 0) {
        *error = "the tracks cannot be made";
        return nullptr;
    }
    // A wish rather than a promise: writing the header may change it, so Send reads the stream's
    // value each time.
    m->videoStream->time_base = v.time_base;
    m->audioStream->time_base = a.time_base;

    SwrContext* rawResampler = nullptr;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (Ffmpeg().swr_alloc_set_opts2(&rawResampler, &stereo, AV_SAMPLE_FMT_FLTP, kSampleRate,
                                     &stereo, AV_SAMPLE_FMT_S16, kSampleRate, 0, nullptr) < 0) {
        *error = "no sound converter";
        return nullptr;
    }
    m->resampler.reset(rawResampler);
    if (Ffmpeg().swr_init(m->resampler.get()) < 0) {
        *error = "no sound converter";
        return nullptr;
    }

    std::error_code ec;
    // The result is not looked at: if the folder is still missing, avio_open fails and gives the
    // reason.
    std::filesystem::create_directories(m->target.parent_path(), ec);
    // The file is opened after the encoders and converter are ready, so a missing encoder leaves
    // nothing on disk.
    if (const int opened = Ffmpeg().avio_open(&m->output->pb, m->temp.c_str(), AVIO_FLAG_WRITE);
        opened < 0) {
        *error = "cannot write " + m->temp.string() + ": " + ErrorText(opened);
        return nullptr;
    }
    AVDictionary* options = nullptr;
    // Makes the trailer step move the index to the front of the file, which rewrites the data once
    // more at the end.
    Ffmpeg().av_dict_set(&options, "movflags", "+faststart", 0);
    const int header = Ffmpeg().avformat_write_header(m->output.get(), &options);
    Ffmpeg().av_dict_free(&options);
    if (header < 0) {
        *error = "cannot write " + m->temp.string() + ": " + ErrorText(header);
        return nullptr;
    }
    // One picture buffer serves the whole video; AddFrame refills it each time.
    m->picture->format = v.pix_fmt;
    m->picture->width = v.width;
    m->picture->height = v.height;
    if (Ffmpeg().av_frame_get_buffer(m->picture.get(), 0) < 0) {
        *error = "out of memory for pictures";
        return nullptr;
    }
    return std::unique_ptr<MediaWriter>(new MediaWriter(std::move(m)));
}

bool MediaWriter::AddFrame(const void* pixels, int width, int height, int pitch,
                           std::string* error) {
    Impl& m = *impl_;
    // `pitch` is in bytes and may include padding: a picture 540 wide needs at least 2160.
    if (!pixels || width <= 0 || height <= 0 || pitch < width * 4) {
        *error = "a picture with no pixels";
        return false;
    }
    // Converts to the encoder's format and scales to the video's size in one step. The context is
    // reused while the input size stays the same, so changing sizes between calls works but costs
    // a rebuild.
    m.scale = Ffmpeg().sws_getCachedContext(m.scale, width, height, AV_PIX_FMT_RGB32,
                                            m.video->width, m.video->height, AV_PIX_FMT_YUV420P,
                                            SWS_AREA, nullptr, nullptr, nullptr);
    // The encoder may still refer to the previous picture's buffer; this gives a fresh one when it
    // does, so that queued pictures are not painted over.
    if (!m.scale || Ffmpeg().av_frame_make_writable(m.picture.get()) < 0) {
        *error = "the picture cannot be converted";
        return false;
    }
    const uint8_t* in[4] = {static_cast<const uint8_t*>(pixels), nullptr, nullptr, nullptr};
    const int strides[4] = {pitch, 0, 0, 0};
    Ffmpeg().sws_scale(m.scale, in, strides, 0, height, m.picture->data, m.picture->linesize);
    m.picture->pts = m.frames++;
    return m.Send(*m.video, *m.videoStream, m.picture.get(), error);
}

// `frames` counts left and right pairs, so twice as many values are read from `samples`. The call
// may encode nothing yet and just add to `pending`.
bool MediaWriter::AddAudio(const int16_t* samples, size_t frames, std::string* error) {
    impl_->pending.insert(impl_->pending.end(), samples, samples + frames * 2);
    return impl_->EncodeSound(false, error);
}

bool MediaWriter::Finish(std::string* error) {
    Impl& m = *impl_;
    // A second call after success changes nothing.
    if (m.finished) return true;
    // The order matters: the last sound goes in before its encoder gets the null frame that ends
    // the track, and both encoders are emptied before the trailer is written.
    if (!m.EncodeSound(true, error) || !m.Send(*m.video, *m.videoStream, nullptr, error) ||
        !m.Send(*m.audio, *m.audioStream, nullptr, error))
        return false;
    if (const int trailer = Ffmpeg().av_write_trailer(m.output.get()); trailer < 0) {
        *error = "cannot finish " + m.temp.string() + ": " + ErrorText(trailer);
        return false;
    }
    // Closed here and not left to the deleter, because the last buffered bytes may fail to write
    // and that must stop the rename. It also sets `pb` to null, so the deleter does not close it
    // again.
    if (const int closed = Ffmpeg().avio_closep(&m.output->pb); closed < 0) {
        *error = "cannot write " + m.temp.string() + ": " + ErrorText(closed);
        return false;
    }
    std::error_code ec;
    // Replaces a file already at the target. On failure `finished` stays false and the destructor
    // removes the temporary file.
    std::filesystem::rename(m.temp, m.target, ec);
    if (ec) {
        *error = "cannot put the video in place: " + ec.message();
        return false;
    }
    m.finished = true;
    return true;
}

}  // namespace engine::media
