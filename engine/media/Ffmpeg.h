#pragma once
// FFmpeg's C interfaces with owning handles, for the media reader and writer.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

#include "engine/Library.h"

namespace engine::media {

// Every FFmpeg function the reader and writer call. FFmpeg is opened when a video is first read
// or written: most runs never need it.
// clang-format off
#define CARDIVO_FFMPEG_FUNCTIONS(X) \
    X(av_channel_layout_copy) X(av_channel_layout_default) X(av_channel_layout_uninit) \
    X(av_dict_free) X(av_dict_set) X(av_find_best_stream) X(av_find_input_format) \
    X(av_frame_alloc) X(av_frame_free) X(av_frame_get_buffer) X(av_frame_make_writable) \
    X(av_frame_unref) X(av_guess_frame_rate) X(av_interleaved_write_frame) X(av_log_set_level) \
    X(av_opt_set) X(av_packet_alloc) X(av_packet_free) X(av_packet_rescale_ts) X(av_packet_unref) \
    X(av_read_frame) X(av_strerror) X(av_write_trailer) X(avcodec_alloc_context3) \
    X(avcodec_find_decoder) X(avcodec_find_encoder) X(avcodec_find_encoder_by_name) \
    X(avcodec_free_context) X(avcodec_get_name) X(avcodec_open2) \
    X(avcodec_parameters_from_context) X(avcodec_parameters_to_context) X(avcodec_receive_frame) \
    X(avcodec_receive_packet) X(avcodec_send_frame) X(avcodec_send_packet) \
    X(avformat_alloc_output_context2) X(avformat_close_input) X(avformat_find_stream_info) \
    X(avformat_free_context) X(avformat_index_get_entries_count) X(avformat_index_get_entry) \
    X(avformat_new_stream) X(avformat_open_input) X(avformat_write_header) X(avio_closep) \
    X(avio_open) X(swr_alloc_set_opts2) X(swr_convert) X(swr_free) X(swr_get_out_samples) \
    X(swr_init) X(sws_freeContext) X(sws_getCachedContext) X(sws_scale)
// clang-format on
CARDIVO_LIBRARY_TABLE(FfmpegLibrary, CARDIVO_FFMPEG_FUNCTIONS);

// Loads FFmpeg if it is not loaded yet: false, with the reason, when it is missing. The reader
// and writer ask this before anything else.
bool LoadFfmpeg(std::string* error);
// The loaded table; only after LoadFfmpeg said yes.
const FfmpegLibrary& Ffmpeg();

struct FormatInputDeleter {
    void operator()(AVFormatContext* c) const { Ffmpeg().avformat_close_input(&c); }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* c) const { Ffmpeg().avcodec_free_context(&c); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { Ffmpeg().av_packet_free(&p); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { Ffmpeg().av_frame_free(&f); }
};
struct ResamplerDeleter {
    void operator()(SwrContext* s) const { Ffmpeg().swr_free(&s); }
};
struct ScalerDeleter {
    void operator()(SwsContext* s) const { Ffmpeg().sws_freeContext(s); }
};
using FormatInput = std::unique_ptr<AVFormatContext, FormatInputDeleter>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerDeleter>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerDeleter>;

std::string ErrorText(int code);
// FFmpeg speaks only of errors (once set, for the whole process): its notes would flood the
// game's console.
void QuietLibraries();

// Decodes the next frame of one stream of `input` into `frame`, reading packets as the decoder
// asks for them and draining it at the end of the file. True with a frame; false at the end
// (`error` empty) or on a failure (`error` says what).
bool DecodeNext(AVFormatContext& input, AVCodecContext& decoder, int stream, AVPacket& packet,
                AVFrame& frame, bool& draining, std::string* error);

}  // namespace engine::media
