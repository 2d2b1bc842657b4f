#include "engine/media/Ffmpeg.h"

#include <mutex>

namespace engine::media {

void QuietLibraries() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

bool DecodeNext(AVFormatContext& input, AVCodecContext& decoder, int stream, AVPacket& packet,
                AVFrame& frame, bool& draining, std::string* error) {
    error->clear();
    for (;;) {
        const int received = avcodec_receive_frame(&decoder, &frame);
        if (received == 0) return true;
        if (received == AVERROR_EOF) return false;
        if (received != AVERROR(EAGAIN)) {
            *error = "it does not decode: " + ErrorText(received);
            return false;
        }
        if (draining) return false;
        const int read = av_read_frame(&input, &packet);
        if (read == AVERROR_EOF) {
            draining = true;
            avcodec_send_packet(&decoder, nullptr);
            continue;
        }
        if (read < 0) {
            *error = "the file cannot be read on: " + ErrorText(read);
            return false;
        }
        const int sent = packet.stream_index == stream ? avcodec_send_packet(&decoder, &packet) : 0;
        av_packet_unref(&packet);
        if (sent < 0 && sent != AVERROR(EAGAIN)) {
            *error = "it does not decode: " + ErrorText(sent);
            return false;
        }
    }
}

}  // namespace engine::media
