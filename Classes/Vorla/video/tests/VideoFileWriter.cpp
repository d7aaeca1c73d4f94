#include "VideoFileWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

VideoColour FrameColour(int index)
{
    return VideoColour{uint8_t(index * 8), uint8_t(200 - index * 5), uint8_t(40 + index * 3)};
}

namespace {
struct Writer
{
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;

    ~Writer()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format != nullptr && format->pb != nullptr)
            avio_closep(&format->pb);
        avformat_free_context(format);
    }

    bool Drain(AVCodecContext* codec, AVStream* stream)
    {
        for (;;) {
            const int result = avcodec_receive_packet(codec, packet);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return true;
            if (result < 0)
                return false;
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0)
                return false;
        }
    }
};
} // namespace

bool WriteTestVideo(const std::string& path, int width, int height, int frames, int fps)
{
    Writer w;
    if (avformat_alloc_output_context2(&w.format, nullptr, "matroska", path.c_str()) < 0)
        return false;
    const AVCodec* ffv1 = avcodec_find_encoder(AV_CODEC_ID_FFV1);
    const AVCodec* pcm = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    if (ffv1 == nullptr || pcm == nullptr)
        return false;
    w.video = avcodec_alloc_context3(ffv1);
    w.video->width = width;
    w.video->height = height;
    w.video->pix_fmt = AV_PIX_FMT_0RGB32;
    w.video->time_base = AVRational{1, fps};
    w.video->framerate = AVRational{fps, 1};
    w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.video, ffv1, nullptr) < 0)
        return false;
    w.videoStream = avformat_new_stream(w.format, nullptr);
    avcodec_parameters_from_context(w.videoStream->codecpar, w.video);
    w.videoStream->time_base = w.video->time_base;

    const int rate = 8000;
    w.audio = avcodec_alloc_context3(pcm);
    w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
    w.audio->sample_rate = rate;
    av_channel_layout_default(&w.audio->ch_layout, 1);
    w.audio->time_base = AVRational{1, rate};
    if (avcodec_open2(w.audio, pcm, nullptr) < 0)
        return false;
    w.audioStream = avformat_new_stream(w.format, nullptr);
    avcodec_parameters_from_context(w.audioStream->codecpar, w.audio);
    w.audioStream->time_base = w.audio->time_base;

    if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return false;
    if (avformat_write_header(w.format, nullptr) < 0)
        return false;
    w.frame = av_frame_alloc();
    w.packet = av_packet_alloc();
    const int samplesPerFrame = rate / fps;
    for (int i = 0; i < frames; ++i) {
        // The video frame: 0RGB32 is B, G, R, 0 in memory.
        av_frame_unref(w.frame);
        w.frame->format = AV_PIX_FMT_0RGB32;
        w.frame->width = width;
        w.frame->height = height;
        if (av_frame_get_buffer(w.frame, 0) < 0)
            return false;
        const VideoColour c = FrameColour(i);
        for (int y = 0; y < height; ++y) {
            uint8_t* row = w.frame->data[0] + y * w.frame->linesize[0];
            for (int x = 0; x < width; ++x) {
                row[x * 4 + 0] = c.b;
                row[x * 4 + 1] = c.g;
                row[x * 4 + 2] = c.r;
                row[x * 4 + 3] = 0;
            }
        }
        w.frame->pts = i;
        if (avcodec_send_frame(w.video, w.frame) < 0 || !w.Drain(w.video, w.videoStream))
            return false;
        // The audio of the frame's time: a quiet square wave.
        av_frame_unref(w.frame);
        w.frame->format = AV_SAMPLE_FMT_S16;
        w.frame->sample_rate = rate;
        av_channel_layout_default(&w.frame->ch_layout, 1);
        w.frame->nb_samples = samplesPerFrame;
        if (av_frame_get_buffer(w.frame, 0) < 0)
            return false;
        int16_t* samples = reinterpret_cast<int16_t*>(w.frame->data[0]);
        for (int s = 0; s < samplesPerFrame; ++s)
            samples[s] = (s / 20) % 2 == 0 ? 1000 : -1000;
        w.frame->pts = int64_t(i) * samplesPerFrame;
        if (avcodec_send_frame(w.audio, w.frame) < 0 || !w.Drain(w.audio, w.audioStream))
            return false;
    }
    avcodec_send_frame(w.video, nullptr);
    avcodec_send_frame(w.audio, nullptr);
    if (!w.Drain(w.video, w.videoStream) || !w.Drain(w.audio, w.audioStream))
        return false;
    return av_write_trailer(w.format) >= 0;
}
