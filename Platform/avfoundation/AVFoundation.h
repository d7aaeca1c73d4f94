// The phone's audio-visual kit over FFmpeg, the part the video players use: URL assets
// whose keys load on a thread of their own, player items and players (rate and position
// over the run-loop clock, seeks, the end-of-play notification), asset readers that decode
// a video track's frames in order into BGRA pixel buffers with their times, audio mixes and
// the audio session with its route-change notification. Only file URLs open (FFmpeg's
// protocol whitelist is "file"); a video side above 8192 pixels, a file without a decodable
// track and a file that ends before its declared length are refused. Main thread only,
// except where a comment says otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/avfoundation/CoreMedia.h"
#include "Platform/uikit/UIKit.h"
#include "Platform/urlconnection/URLConnection.h"

extern const char* const AVMediaTypeVideo;
extern const char* const AVMediaTypeAudio;
extern const char* const AVPlayerItemDidPlayToEndTimeNotification;
extern const char* const AVAudioSessionRouteChangeNotification;
// The largest width or height of a video accepted.
constexpr int kAVMaxVideoSide = 8192;

enum AVKeyValueStatus
{
    AVKeyValueStatusUnknown = 0,
    AVKeyValueStatusLoading = 1,
    AVKeyValueStatusLoaded = 2,
    AVKeyValueStatusFailed = 3,
    AVKeyValueStatusCancelled = 4,
};

struct AVAssetTrack
{
    int32_t trackID = 0;
    std::string mediaType;
    CGSize naturalSize;
    int streamIndex = -1;
};

class AVURLAsset
{
public:
    // Null for a null URL (any other URL gives an asset; opening it is what may fail).
    static std::shared_ptr<AVURLAsset> URLAssetWithURL(std::shared_ptr<NSURL> url);
    ~AVURLAsset();

    // Opens and checks the file on the thread "VorlaAssetLoader"; the completion runs on the
    // main queue. Keys other than "tracks", "playable" and "duration" load as nothing.
    void loadValuesAsynchronouslyForKeys(const std::vector<std::string>& keys, std::function<void()> completion);
    AVKeyValueStatus statusOfValueForKey(const std::string& key, NSError* error) const;
    bool isPlayable() const;
    std::vector<AVAssetTrack> tracksWithMediaType(const char* mediaType) const;
    CMTime duration() const;
    const std::shared_ptr<NSURL>& URL() const { return m_URL; }
    // The file is shorter than it says (the item fails with this error); false otherwise.
    bool damaged(NSError* error) const;

private:
    struct Loaded;
    explicit AVURLAsset(std::shared_ptr<NSURL> url) : m_URL(std::move(url)) {}
    void Load();

    std::shared_ptr<NSURL> m_URL;
    // Written by the loading thread, read after its completion; under m_Mutex.
    mutable std::mutex m_Mutex;
    AVKeyValueStatus m_Status = AVKeyValueStatusUnknown;
    NSError m_Error;
    bool m_Damaged = false;
    NSError m_DamageError;
    std::vector<AVAssetTrack> m_Tracks;
    CMTime m_Duration;
    std::thread m_Loader;
};

struct AVMutableAudioMixInputParameters
{
    int32_t trackID = 0;
    float volume = 1.0f;
    CMTime at;
};
struct AVMutableAudioMix
{
    std::vector<AVMutableAudioMixInputParameters> inputParameters;
};

enum AVPlayerItemStatus
{
    AVPlayerItemStatusUnknown = 0,
    AVPlayerItemStatusReadyToPlay = 1,
    AVPlayerItemStatusFailed = 2,
};

class AVPlayerItem
{
public:
    static std::shared_ptr<AVPlayerItem> playerItemWithAsset(std::shared_ptr<AVURLAsset> asset);
    AVPlayerItem() = default;
    ~AVPlayerItem();
    AVPlayerItem(const AVPlayerItem&) = delete;
    AVPlayerItem& operator=(const AVPlayerItem&) = delete;

    AVPlayerItemStatus status() const { return m_Status; }
    const NSError& error() const { return m_Error; }
    const std::shared_ptr<AVURLAsset>& asset() const { return m_Asset; }
    CMTime duration() const;
    void setAudioMix(std::shared_ptr<AVMutableAudioMix> mix) { m_AudioMix = std::move(mix); }
    const std::shared_ptr<AVMutableAudioMix>& audioMix() const { return m_AudioMix; }

    // Key-value observation of "status": the handler gets the new value (at once with the
    // current one when `initial` is set).
    void addStatusObserver(const void* owner, std::function<void(int)> handler, bool initial);
    void removeStatusObserver(const void* owner);

private:
    friend class AVPlayer;
    // Once attached to a player the item becomes ready (or failed) on the main queue.
    void Attach();
    void SetStatus(AVPlayerItemStatus status);

    std::shared_ptr<AVURLAsset> m_Asset;
    AVPlayerItemStatus m_Status = AVPlayerItemStatusUnknown;
    NSError m_Error;
    std::shared_ptr<AVMutableAudioMix> m_AudioMix;
    std::vector<std::pair<const void*, std::function<void(int)>>> m_Observers;
    bool m_Attached = false;
    std::shared_ptr<bool> m_Alive;
};

class AVPlayer : public std::enable_shared_from_this<AVPlayer>
{
public:
    static std::shared_ptr<AVPlayer> playerWithPlayerItem(std::shared_ptr<AVPlayerItem> item);
    ~AVPlayer();

    const std::shared_ptr<AVPlayerItem>& currentItem() const { return m_Item; }
    void replaceCurrentItemWithPlayerItem(std::shared_ptr<AVPlayerItem> item);
    // Key-value observation of "currentItem" (null stands for NSNull).
    void addCurrentItemObserver(const void* owner, std::function<void(AVPlayerItem*)> handler, bool initial);
    void removeCurrentItemObserver(const void* owner);

    float rate() const { return m_Rate; }
    void setRate(float rate);
    void play() { setRate(1.0f); }
    void pause() { setRate(0.0f); }
    // The position: the run-loop clock's advance times the rate, within 0 .. the item's
    // duration; microseconds. Zero time without an item.
    CMTime currentTime() const;
    void seekToTime(CMTime time);
    bool allowsExternalPlayback = true;

    // Players at their end stop and post the end-of-play notification (the main queue's
    // drain calls this).
    static void UpdateAll();
    // The platform pausing every playing player when the audio route changes (headphones
    // pulled), then posting the route-change notification (tests).
    static void SimulateAudioRouteChange();

private:
    AVPlayer() = default;
    double Position() const;
    void Update();

    std::shared_ptr<AVPlayerItem> m_Item;
    std::vector<std::pair<const void*, std::function<void(AVPlayerItem*)>>> m_ItemObservers;
    float m_Rate = 0.0f;
    // Position at the clock time m_Since.
    double m_Base = 0.0;
    double m_Since = 0.0;
};

class AVAudioSession
{
public:
    static AVAudioSession& sharedInstance();
    bool setActive(bool active)
    {
        m_Active = active;
        return true;
    }
    bool isActive() const { return m_Active; }

private:
    bool m_Active = false;
};

enum AVAssetReaderStatus
{
    AVAssetReaderStatusUnknown = 0,
    AVAssetReaderStatusReading = 1,
    AVAssetReaderStatusCompleted = 2,
    AVAssetReaderStatusFailed = 3,
    AVAssetReaderStatusCancelled = 4,
};

struct AVDecoder;

class AVAssetReaderTrackOutput
{
public:
    // pixelFormat: the output's kCVPixelBufferPixelFormatTypeKey.
    static std::shared_ptr<AVAssetReaderTrackOutput> assetReaderTrackOutputWithTrack(const AVAssetTrack& track,
                                                                                     uint32_t pixelFormat);
    ~AVAssetReaderTrackOutput();
    bool alwaysCopiesSampleData = true;
    // The next frame in presentation order (one reference, the caller's); null at the end of
    // the track or its time range, or on a decode failure (the reader's status tells).
    CMSampleBuffer* copyNextSampleBuffer();
    // How many frames it gave so far (tests).
    int copiedSampleCount() const { return m_Copied; }

private:
    friend class AVAssetReader;
    AVAssetTrack m_Track;
    uint32_t m_PixelFormat = 0;
    class AVAssetReader* m_Reader = nullptr;
    std::unique_ptr<AVDecoder> m_Decoder;
    int m_Copied = 0;
};

class AVAssetReader
{
public:
    // Null, with the error set, when the asset's keys have not loaded or it is not playable.
    static std::shared_ptr<AVAssetReader> assetReaderWithAsset(std::shared_ptr<AVURLAsset> asset, NSError* error);
    ~AVAssetReader();

    void setTimeRange(CMTime start, CMTime duration)
    {
        m_Start = start;
        m_Duration = duration;
    }
    // A video output of the asset's own track in 32BGRA, before reading starts.
    bool canAddOutput(const AVAssetReaderTrackOutput& output) const;
    void addOutput(std::shared_ptr<AVAssetReaderTrackOutput> output);
    bool startReading();
    void cancelReading();
    AVAssetReaderStatus status() const { return m_Status; }
    const NSError& error() const { return m_Error; }

private:
    friend class AVAssetReaderTrackOutput;
    void Fail(const std::string& description);

    std::shared_ptr<AVURLAsset> m_Asset;
    std::vector<std::shared_ptr<AVAssetReaderTrackOutput>> m_Outputs;
    CMTime m_Start = kCMTimeZero;
    CMTime m_Duration;
    AVAssetReaderStatus m_Status = AVAssetReaderStatusUnknown;
    NSError m_Error;
};
