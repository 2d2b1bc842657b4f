/*
 * Reaches FFmpeg through functions looked up in its shared libraries and decodes one stream frame
 * by frame. LoadFfmpeg must succeed before the other functions are used, because Ffmpeg()
 * dereferences what it loaded.
 */
#include "engine/media/Ffmpeg.h"

#include <mutex>

namespace engine::media {

// The file names carry the major versions of the headers compiled against, so the structs used
// here match the libraries.
CARDIVO_LIBRARY_LOADER(FfmpegLibrary, CARDIVO_FFMPEG_FUNCTIONS, "FFmpeg",
                       "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
                       "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
                       "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
                       "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
                       "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR))

bool LoadFfmpeg(std::string* error) {
    return FfmpegLibrary::Get(error) != nullptr;
}

const FfmpegLibrary& Ffmpeg() {
    return *FfmpegLibrary::Get(nullptr);
}

void QuietLibraries() {
    static std::once_flag once;
    std::call_once(once, [] { Ffmpeg().av_log_set_level(AV_LOG_ERROR); });
}

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    Ffmpeg().av_strerror(code, text, sizeof text);
    return text;
}

// True means frame is filled; false with an empty error means the stream has ended, and false with
// text means it failed. The caller keeps draining between calls, since the decoder can still hold
// several frames after the file ends.
bool DecodeNext(AVFormatContext& input, AVCodecContext& decoder, int stream, AVPacket& packet,
                AVFrame& frame, bool& draining, std::string* error) {
    error->clear();
    for (;;) {
        const int received = Ffmpeg().avcodec_receive_frame(&decoder, &frame);
        if (received == 0) return true;
        if (received == AVERROR_EOF) return false;
        if (received != AVERROR(EAGAIN)) {
            *error = "it does not decode: " + ErrorText(received);
            return false;
        }
        if (draining) return false;
        const int read = Ffmpeg().av_read_frame(&input, &packet);
        if (read == AVERROR_EOF) {
            draining = true;
            // A null packet tells the decoder to give out the frames it still buffers.
            Ffmpeg().avcodec_send_packet(&decoder, nullptr);
            continue;
        }
        if (read < 0) {
            *error = "the file cannot be read on: " + ErrorText(read);
            return false;
        }
        const int sent =
            packet.stream_index == stream ? Ffmpeg().avcodec_send_packet(&decoder, &packet) : 0;
        // Comes before the check so that a failed send releases the packet too.
        Ffmpeg().av_packet_unref(&packet);
        if (sent < 0 && sent != AVERROR(EAGAIN)) {
            *error = "it does not decode: " + ErrorText(sent);
            return false;
        }
    }
}

}  // namespace engine::media
