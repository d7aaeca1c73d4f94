#include "Platform/avfoundation/AVFoundation.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>

#include "Platform/avfoundation/DispatchMain.h"
#include "Platform/corevideo/CoreVideo.h"
#include "Platform/system/PlatformThread.h"
#include "Platform/uikit/NotificationCenter.h"
#include "Platform/uikit/RunLoop.h"

const char* const AVMediaTypeVideo = "vide";
const char* const AVMediaTypeAudio = "soun";
const char* const AVPlayerItemDidPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";
const char* const AVAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";

namespace {
// A file whose packets end this much before its declared duration is damaged.
constexpr double kDamageTolerance = 0.25;

std::string ErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

NSError MakeError(int64_t code, std::string description, std::string reason = std::string())
{
    NSError error;
    error.code = code;
    error.localizedDescription = std::move(description);
    error.localizedFailureReason = std::move(reason);
    return error;
}

// Opens a file URL's path, allowing no protocol but "file". FFmpeg's own log stays quiet:
// failures reach the caller as errors.
int OpenInput(const std::string& path, AVFormatContext** format)
{
    static std::once_flag s_Quiet;
    std::call_once(s_Quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int result = avformat_open_input(format, path.c_str(), nullptr, &options);
    av_dict_free(&options);
    return result;
}

double StreamSeconds(int64_t value, AVRational base)
{
    return static_cast<double>(value) * av_q2d(base);
}
} // namespace

// One video stream's decoder: demuxes the file, decodes the stream's packets in order and
// converts each frame to BGRA.
struct AVDecoder
{
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int stream = -1;
    bool flushed = false;

    ~AVDecoder()
    {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    // An empty text on success, else what failed.
    std::string Open(const std::string& path, int streamIndex)
    {
        int result = OpenInput(path, &format);
        if (result < 0)
            return "cannot open the file: " + ErrorText(result);
        result = avformat_find_stream_info(format, nullptr);
        if (result < 0)
            return "cannot read the file's streams: " + ErrorText(result);
        if (streamIndex < 0 || streamIndex >= static_cast<int>(format->nb_streams))
            return "the file has no such track";
        stream = streamIndex;
        const AVCodecParameters* parameters = format->streams[stream]->codecpar;
        const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
        if (decoder == nullptr)
            return "no decoder for the track";
        codec = avcodec_alloc_context3(decoder);
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (codec == nullptr || frame == nullptr || packet == nullptr)
            return "out of memory";
        if (avcodec_parameters_to_context(codec, parameters) < 0)
            return "bad track parameters";
        codec->thread_count = 1;
        result = avcodec_open2(codec, decoder, nullptr);
        if (result < 0)
            return "cannot open the decoder: " + ErrorText(result);
        return std::string();
    }

    // 1 with a frame in `frame`, 0 at the end, a negative error code on a failure.
    int Next()
    {
        for (;;) {
            int result = avcodec_receive_frame(codec, frame);
            if (result == 0)
                return 1;
            if (result == AVERROR_EOF)
                return 0;
            if (result != AVERROR(EAGAIN))
                return result;
            if (flushed)
                return 0;
            result = av_read_frame(format, packet);
            if (result == AVERROR_EOF) {
                flushed = true;
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (result < 0)
                return result;
            if (packet->stream_index == stream) {
                const bool corrupt = (packet->flags & AV_PKT_FLAG_CORRUPT) != 0;
                result = avcodec_send_packet(codec, packet);
                av_packet_unref(packet);
                if (corrupt)
                    return AVERROR_INVALIDDATA;
                if (result < 0 && result != AVERROR(EAGAIN))
                    return result;
            } else {
                av_packet_unref(packet);
            }
        }
    }

    // The decoded frame as a new BGRA pixel buffer; null on failure.
    CVPixelBuffer* ConvertFrame()
    {
        if (frame->width < 1 || frame->height < 1 || frame->width > kAVMaxVideoSide || frame->height > kAVMaxVideoSide)
            return nullptr;
        scaler =
            sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                 frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
        if (scaler == nullptr)
            return nullptr;
        CVPixelBuffer* buffer = nullptr;
        if (CVPixelBufferCreate(frame->width, frame->height, kCVPixelFormatType_32BGRA, &buffer) != kCVReturnSuccess)
            return nullptr;
        uint8_t* planes[4] = {buffer->bytes.data(), nullptr, nullptr, nullptr};
        int strides[4] = {frame->width * 4, 0, 0, 0};
        if (sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) != frame->height) {
            CVPixelBufferRelease(buffer);
            return nullptr;
        }
        return buffer;
    }
};

// ---- assets -----------------------------------------------------------------------------

std::shared_ptr<AVURLAsset> AVURLAsset::URLAssetWithURL(std::shared_ptr<NSURL> url)
{
    if (!url)
        return nullptr;
    return std::shared_ptr<AVURLAsset>(new AVURLAsset(std::move(url)));
}

AVURLAsset::~AVURLAsset()
{
    // The loader holds the asset while it runs: the last reference may be its own.
    if (m_Loader.joinable()) {
        if (m_Loader.get_id() == std::this_thread::get_id())
            m_Loader.detach();
        else
            m_Loader.join();
    }
}

void AVURLAsset::loadValuesAsynchronouslyForKeys(const std::vector<std::string>&, std::function<void()> completion)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Status != AVKeyValueStatusUnknown || m_Loader.joinable()) {
            // Loaded or loading already: the completion follows the values.
            DispatchAsyncMain(std::move(completion));
            return;
        }
        m_Status = AVKeyValueStatusLoading;
    }
    // The asset waits for its loader when it goes first.
    AVURLAsset* self = this;
    m_Loader = std::thread([self, completion = std::move(completion)]() mutable {
        PlatformSetCurrentThreadName("VorlaAssetLoader");
        self->Load();
        DispatchAsyncMain(std::move(completion));
    });
}

void AVURLAsset::Load()
{
    NSError error;
    bool damaged = false;
    NSError damage;
    std::vector<AVAssetTrack> tracks;
    CMTime duration;
    auto finish = [&](AVKeyValueStatus status) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Status = status;
        m_Error = error;
        m_Damaged = damaged;
        m_DamageError = damage;
        m_Tracks = tracks;
        m_Duration = duration;
    };
    if (!m_URL->isFileURL()) {
        error = MakeError(-11850, "The operation could not be completed",
                          "Only file URLs are opened, not \"" + m_URL->scheme() + "\" ones.");
        finish(AVKeyValueStatusFailed);
        return;
    }
    AVFormatContext* format = nullptr;
    int result = OpenInput(m_URL->path(), &format);
    if (result >= 0)
        result = avformat_find_stream_info(format, nullptr);
    if (result < 0) {
        error = MakeError(-11828, "Cannot Open", "The file cannot be read as a movie: " + ErrorText(result) + ".");
        avformat_close_input(&format);
        finish(AVKeyValueStatusFailed);
        return;
    }
    std::string refused;
    int videoStream = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* parameters = format->streams[i]->codecpar;
        if (avcodec_find_decoder(parameters->codec_id) == nullptr)
            continue;
        AVAssetTrack track;
        track.trackID = static_cast<int32_t>(i + 1);
        track.streamIndex = static_cast<int>(i);
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO) {
            if (parameters->width < 1 || parameters->height < 1 || parameters->width > kAVMaxVideoSide ||
                parameters->height > kAVMaxVideoSide) {
                refused = "The video is " + std::to_string(parameters->width) + " x " +
                          std::to_string(parameters->height) + " pixels; no side may be above 8192.";
                continue;
            }
            track.mediaType = AVMediaTypeVideo;
            track.naturalSize = CGSize{double(parameters->width), double(parameters->height)};
            if (videoStream < 0)
                videoStream = static_cast<int>(i);
        } else if (parameters->codec_type == AVMEDIA_TYPE_AUDIO) {
            track.mediaType = AVMediaTypeAudio;
        } else {
            continue;
        }
        tracks.push_back(track);
    }
    // The packets up to the end: a read failure or an end well before the declared duration
    // is a damaged file.
    double declared = format->duration != AV_NOPTS_VALUE ? double(format->duration) / AV_TIME_BASE : -1.0;
    double end = 0.0;
    bool readFailed = false;
    AVPacket* packet = av_packet_alloc();
    while (packet != nullptr) {
        result = av_read_frame(format, packet);
        if (result < 0) {
            readFailed = result != AVERROR_EOF;
            break;
        }
        if ((packet->flags & AV_PKT_FLAG_CORRUPT) != 0)
            readFailed = true;
        const AVStream* stream = format->streams[packet->stream_index];
        if (packet->pts != AV_NOPTS_VALUE)
            end = std::max(end, StreamSeconds(packet->pts + std::max<int64_t>(packet->duration, 0), stream->time_base));
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    if (declared < 0.0)
        declared = end;
    if (readFailed || end + kDamageTolerance < declared) {
        damaged = true;
        damage = MakeError(-11829, "Cannot Open", "The file is damaged: it ends before its declared length.");
    }
    // The first video frame must decode.
    if (videoStream >= 0 && !damaged) {
        AVDecoder decoder;
        const std::string failure = decoder.Open(m_URL->path(), videoStream);
        const int decoded = failure.empty() ? decoder.Next() : -1;
        if (decoded != 1) {
            tracks.erase(std::remove_if(tracks.begin(), tracks.end(),
                                        [&](const AVAssetTrack& t) { return t.streamIndex == videoStream; }),
                         tracks.end());
            refused = "The video track cannot be decoded.";
        }
    }
    if (tracks.empty()) {
        error = MakeError(-11829, "Cannot Open",
                          refused.empty() ? std::string("The file has no track that can be decoded.") : refused);
        finish(AVKeyValueStatusFailed);
        return;
    }
    duration = CMTimeMake(static_cast<int64_t>(std::llround(declared * 1000000.0)), 1000000);
    finish(AVKeyValueStatusLoaded);
}

AVKeyValueStatus AVURLAsset::statusOfValueForKey(const std::string&, NSError* error) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Status == AVKeyValueStatusFailed && error != nullptr)
        *error = m_Error;
    return m_Status;
}

bool AVURLAsset::isPlayable() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Status == AVKeyValueStatusLoaded && !m_Tracks.empty();
}

std::vector<AVAssetTrack> AVURLAsset::tracksWithMediaType(const char* mediaType) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<AVAssetTrack> found;
    for (const AVAssetTrack& track : m_Tracks)
        if (track.mediaType == mediaType)
            found.push_back(track);
    return found;
}

CMTime AVURLAsset::duration() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Duration;
}

bool AVURLAsset::damaged(NSError* error) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Damaged && error != nullptr)
        *error = m_DamageError;
    return m_Damaged;
}

// ---- items ------------------------------------------------------------------------------

std::shared_ptr<AVPlayerItem> AVPlayerItem::playerItemWithAsset(std::shared_ptr<AVURLAsset> asset)
{
    if (!asset)
        return nullptr;
    auto item = std::make_shared<AVPlayerItem>();
    item->m_Asset = std::move(asset);
    return item;
}

CMTime AVPlayerItem::duration() const
{
    return m_Status == AVPlayerItemStatusReadyToPlay ? m_Asset->duration() : CMTime();
}

void AVPlayerItem::addStatusObserver(const void* owner, std::function<void(int)> handler, bool initial)
{
    if (initial)
        handler(m_Status);
    m_Observers.emplace_back(owner, std::move(handler));
}

void AVPlayerItem::removeStatusObserver(const void* owner)
{
    m_Observers.erase(std::remove_if(m_Observers.begin(), m_Observers.end(),
                                     [owner](const auto& entry) { return entry.first == owner; }),
                      m_Observers.end());
}

void AVPlayerItem::SetStatus(AVPlayerItemStatus status)
{
    m_Status = status;
    const auto observers = m_Observers;
    for (const auto& entry : observers)
        entry.second(status);
}

void AVPlayerItem::Attach()
{
    if (m_Attached)
        return;
    m_Attached = true;
    // The queued block finds out whether the item still lives.
    AVPlayerItem* self = this;
    auto alive = std::make_shared<bool>(true);
    m_Alive = alive;
    DispatchAsyncMain([self, alive] {
        if (!*alive || self->m_Status != AVPlayerItemStatusUnknown)
            return;
        NSError error;
        if (self->m_Asset->statusOfValueForKey("tracks", &error) != AVKeyValueStatusLoaded) {
            self->m_Error = error;
            self->SetStatus(AVPlayerItemStatusFailed);
        } else if (self->m_Asset->damaged(&error)) {
            self->m_Error = error;
            self->SetStatus(AVPlayerItemStatusFailed);
        } else {
            self->SetStatus(AVPlayerItemStatusReadyToPlay);
        }
    });
}

AVPlayerItem::~AVPlayerItem()
{
    if (m_Alive)
        *m_Alive = false;
}

// ---- players ----------------------------------------------------------------------------

namespace {
std::vector<AVPlayer*>& Players()
{
    static std::vector<AVPlayer*> s_Players;
    return s_Players;
}
} // namespace

std::shared_ptr<AVPlayer> AVPlayer::playerWithPlayerItem(std::shared_ptr<AVPlayerItem> item)
{
    std::shared_ptr<AVPlayer> player(new AVPlayer());
    Players().push_back(player.get());
    player->m_Since = GetRunLoopClock().Now();
    player->replaceCurrentItemWithPlayerItem(std::move(item));
    return player;
}

AVPlayer::~AVPlayer()
{
    auto& players = Players();
    players.erase(std::remove(players.begin(), players.end(), this), players.end());
}

void AVPlayer::replaceCurrentItemWithPlayerItem(std::shared_ptr<AVPlayerItem> item)
{
    m_Item = std::move(item);
    m_Base = 0.0;
    m_Since = GetRunLoopClock().Now();
    if (m_Item)
        m_Item->Attach();
    const auto observers = m_ItemObservers;
    for (const auto& entry : observers)
        entry.second(m_Item.get());
}

void AVPlayer::addCurrentItemObserver(const void* owner, std::function<void(AVPlayerItem*)> handler, bool initial)
{
    if (initial)
        handler(m_Item.get());
    m_ItemObservers.emplace_back(owner, std::move(handler));
}

void AVPlayer::removeCurrentItemObserver(const void* owner)
{
    m_ItemObservers.erase(std::remove_if(m_ItemObservers.begin(), m_ItemObservers.end(),
                                         [owner](const auto& entry) { return entry.first == owner; }),
                          m_ItemObservers.end());
}

double AVPlayer::Position() const
{
    if (!m_Item)
        return 0.0;
    double position = m_Base + (GetRunLoopClock().Now() - m_Since) * m_Rate;
    const double length = CMTimeGetSeconds(m_Item->duration());
    return std::clamp(position, 0.0, std::max(length, 0.0));
}

void AVPlayer::setRate(float rate)
{
    m_Base = Position();
    m_Since = GetRunLoopClock().Now();
    m_Rate = rate;
}

CMTime AVPlayer::currentTime() const
{
    if (!m_Item)
        return kCMTimeZero;
    return CMTimeMake(static_cast<int64_t>(std::floor(Position() * 1000000.0 + 0.5)), 1000000);
}

void AVPlayer::seekToTime(CMTime time)
{
    m_Base = std::max(CMTimeGetSeconds(time), 0.0);
    m_Since = GetRunLoopClock().Now();
    if (m_Item) {
        const double length = CMTimeGetSeconds(m_Item->duration());
        m_Base = std::min(m_Base, std::max(length, 0.0));
    }
}

void AVPlayer::Update()
{
    if (!m_Item || m_Rate == 0.0f || m_Item->status() != AVPlayerItemStatusReadyToPlay)
        return;
    const double length = CMTimeGetSeconds(m_Item->duration());
    if (Position() < length)
        return;
    setRate(0.0f);
    NSNotificationCenter::Default().Post(AVPlayerItemDidPlayToEndTimeNotification, m_Item.get());
}

void AVPlayer::UpdateAll()
{
    const std::vector<AVPlayer*> players = Players();
    for (AVPlayer* player : players)
        if (std::find(Players().begin(), Players().end(), player) != Players().end())
            player->Update();
}

void AVPlayer::SimulateAudioRouteChange()
{
    for (AVPlayer* player : Players())
        if (player->m_Rate != 0.0f)
            player->setRate(0.0f);
    NSNotificationCenter::Default().Post(AVAudioSessionRouteChangeNotification, &AVAudioSession::sharedInstance());
}

AVAudioSession& AVAudioSession::sharedInstance()
{
    static AVAudioSession s_Session;
    return s_Session;
}

// ---- readers ----------------------------------------------------------------------------

std::shared_ptr<AVAssetReaderTrackOutput>
AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(const AVAssetTrack& track, uint32_t pixelFormat)
{
    auto output = std::make_shared<AVAssetReaderTrackOutput>();
    output->m_Track = track;
    output->m_PixelFormat = pixelFormat;
    return output;
}

AVAssetReaderTrackOutput::~AVAssetReaderTrackOutput() = default;

CMSampleBuffer* AVAssetReaderTrackOutput::copyNextSampleBuffer()
{
    if (m_Reader == nullptr || m_Reader->m_Status != AVAssetReaderStatusReading || !m_Decoder)
        return nullptr;
    const AVRational base = m_Decoder->format->streams[m_Decoder->stream]->time_base;
    for (;;) {
        const int result = m_Decoder->Next();
        if (result == 0) {
            m_Reader->m_Status = AVAssetReaderStatusCompleted;
            return nullptr;
        }
        if (result < 0) {
            m_Reader->Fail("The video frame cannot be decoded: " + ErrorText(result) + ".");
            return nullptr;
        }
        int64_t pts = m_Decoder->frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE)
            pts = m_Decoder->frame->pts;
        if (pts == AV_NOPTS_VALUE)
            pts = 0;
        const CMTime time = CMTimeMake(pts * base.num, base.den);
        const bool beforeRange = CMTimeCompare(time, m_Reader->m_Start) < 0;
        if ((m_Reader->m_Duration.flags & kCMTimeFlags_Valid) != 0) {
            const double end = CMTimeGetSeconds(m_Reader->m_Start) + CMTimeGetSeconds(m_Reader->m_Duration);
            if (CMTimeGetSeconds(time) >= end) {
                m_Reader->m_Status = AVAssetReaderStatusCompleted;
                return nullptr;
            }
        }
        if (beforeRange)
            continue;
        CVPixelBuffer* image = m_Decoder->ConvertFrame();
        if (image == nullptr) {
            m_Reader->Fail("The video frame cannot be converted.");
            return nullptr;
        }
        CMSampleBuffer* sample = new CMSampleBuffer();
        sample->presentationTime = time;
        sample->image = image;
        ++m_Copied;
        return sample;
    }
}

std::shared_ptr<AVAssetReader> AVAssetReader::assetReaderWithAsset(std::shared_ptr<AVURLAsset> asset, NSError* error)
{
    if (!asset || !asset->isPlayable()) {
        if (error != nullptr)
            *error = MakeError(-11800, "The operation could not be completed", "The asset is not loaded or playable.");
        return nullptr;
    }
    auto reader = std::make_shared<AVAssetReader>();
    reader->m_Asset = std::move(asset);
    reader->m_Duration = reader->m_Asset->duration();
    return reader;
}

AVAssetReader::~AVAssetReader()
{
    for (auto& output : m_Outputs) {
        output->m_Reader = nullptr;
        output->m_Decoder.reset();
    }
}

bool AVAssetReader::canAddOutput(const AVAssetReaderTrackOutput& output) const
{
    if (m_Status != AVAssetReaderStatusUnknown || output.m_Reader != nullptr ||
        output.m_PixelFormat != kCVPixelFormatType_32BGRA || output.m_Track.mediaType != AVMediaTypeVideo)
        return false;
    for (const AVAssetTrack& track : m_Asset->tracksWithMediaType(AVMediaTypeVideo))
        if (track.streamIndex == output.m_Track.streamIndex)
            return true;
    return false;
}

void AVAssetReader::addOutput(std::shared_ptr<AVAssetReaderTrackOutput> output)
{
    if (!output || !canAddOutput(*output))
        return;
    output->m_Reader = this;
    m_Outputs.push_back(std::move(output));
}

bool AVAssetReader::startReading()
{
    if (m_Status != AVAssetReaderStatusUnknown)
        return false;
    m_Status = AVAssetReaderStatusReading;
    for (auto& output : m_Outputs) {
        output->m_Decoder = std::make_unique<AVDecoder>();
        const std::string failure = output->m_Decoder->Open(m_Asset->URL()->path(), output->m_Track.streamIndex);
        if (!failure.empty()) {
            Fail("The track cannot be read: " + failure + ".");
            return false;
        }
    }
    return true;
}

void AVAssetReader::cancelReading()
{
    if (m_Status == AVAssetReaderStatusReading || m_Status == AVAssetReaderStatusUnknown)
        m_Status = AVAssetReaderStatusCancelled;
    for (auto& output : m_Outputs)
        output->m_Decoder.reset();
}

void AVAssetReader::Fail(const std::string& reason)
{
    m_Status = AVAssetReaderStatusFailed;
    m_Error = MakeError(-11800, "The operation could not be completed", reason);
    for (auto& output : m_Outputs)
        output->m_Decoder.reset();
}
