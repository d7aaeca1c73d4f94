#include "Classes/Vorla/VideoPlayer.h"

#include <cmath>

#include "Platform/avfoundation/DispatchMain.h"
#include "Platform/corevideo/CoreVideo.h"
#include "Platform/uikit/NotificationCenter.h"
#include "Runtime/foundation/log/ConsoleOutput.h"

namespace {
// Every audio route change of the process; a player compares it with the changes it saw.
int s_AudioRouteChanges = 0;

bool After(CMTime a, CMTime b)
{
    return CMTimeCompare(a, b) > 0;
}
} // namespace

int VideoPlayer::AudioRouteChangeCount()
{
    return s_AudioRouteChanges;
}

VideoPlayer::VideoPlayer()
    : _duration(kCMTimeZero), _curTime(kCMTimeZero), _curFrameTimestamp(kCMTimeZero), _lastFrameTimestamp(kCMTimeZero),
      m_Alive(std::make_shared<bool>(true))
{
}

VideoPlayer::~VideoPlayer()
{
    *m_Alive = false;
    unloadPlayer();
}

bool VideoPlayer::CanPlayToTexture(const NSURL* url)
{
    return url != nullptr && url->isFileURL();
}

bool VideoPlayer::CheckScalingModeAspectFill(CGSize videoSize, CGSize screenSize)
{
    if (videoSize.height <= 0.0 || screenSize.height <= 0.0 || screenSize.width <= 0.0)
        return false;
    const double screenAspect = screenSize.width / screenSize.height;
    const double videoAspect = videoSize.width / videoSize.height;
    const double scale = videoAspect / screenAspect;
    // Rounded up in single precision.
    const float width = std::ceil(static_cast<float>(videoSize.width * scale));
    const float height = std::ceil(static_cast<float>(videoSize.height * scale));
    return width == static_cast<float>(videoSize.width) && height == static_cast<float>(videoSize.height);
}

bool VideoPlayer::loadVideo(std::shared_ptr<NSURL> url)
{
    std::shared_ptr<AVURLAsset> asset = AVURLAsset::URLAssetWithURL(std::move(url));
    if (!asset)
        return false;
    // The keys come back through the main queue, which the main run loop drains.
    EnsureMainQueueSource();
    std::weak_ptr<bool> alive = m_Alive;
    asset->loadValuesAsynchronouslyForKeys({"tracks", "playable"}, [this, alive, asset] {
        if (!alive.expired())
            prepareAsset(asset);
    });
    return true;
}

void VideoPlayer::prepareAsset(const std::shared_ptr<AVURLAsset>& asset)
{
    for (const char* key : {"tracks", "playable"}) {
        NSError error;
        if (asset->statusOfValueForKey(key, &error) == AVKeyValueStatusFailed) {
            reportError(error, "prepareAsset");
            return;
        }
    }
    if (!asset->isPlayable()) {
        reportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }
    StopObservingItem();
    _playerItem = AVPlayerItem::playerItemWithAsset(asset);
    AVPlayerItem* item = _playerItem.get();
    _playerItem->addStatusObserver(
        this, [this](int status) { observeValue(kItemStatusContext, status); }, true);
    NSNotificationCenter::Default().AddObserver(this, AVPlayerItemDidPlayToEndTimeNotification,
                                                [this, item](void* object) {
                                                    if (object == item)
                                                        playerItemDidReachEnd();
                                                });
    if (!_player) {
        _player = AVPlayer::playerWithPlayerItem(_playerItem);
        _player->addCurrentItemObserver(
            this, [this](AVPlayerItem* current) { observeValue(kPlayerItemContext, current != nullptr); }, true);
        _player->allowsExternalPlayback = false;
        AVAudioSession::sharedInstance().setActive(true);
        NSNotificationCenter::Default().AddObserver(this, AVAudioSessionRouteChangeNotification,
                                                    [this](void*) { audioRouteChanged(); });
    }
    if (_player->currentItem() != _playerItem)
        _player->replaceCurrentItemWithPlayerItem(_playerItem);
    else
        _player->seekToTime(kCMTimeZero);
}

void VideoPlayer::observeValue(int context, intptr_t newValue)
{
    if (context == kPlayerItemContext) {
        if (newValue != 0) {
            _itemReady = true;
            if (_assetReady && !_playerReady) {
                _playerReady = true;
                if (m_Delegate)
                    m_Delegate->onPlayerReady();
            }
        }
        return;
    }
    if (newValue == AVPlayerItemStatusReadyToPlay) {
        const std::vector<AVAssetTrack> tracks = _playerItem->asset()->tracksWithMediaType(AVMediaTypeVideo);
        if (!tracks.empty())
            _videoSize = tracks[0].naturalSize;
        _duration = _playerItem ? _playerItem->duration() : kCMTimeZero;
        _assetReady = true;
        if (_itemReady && !_playerReady) {
            _playerReady = true;
            if (m_Delegate)
                m_Delegate->onPlayerReady();
        }
    } else if (newValue == AVPlayerItemStatusFailed) {
        reportError(_playerItem->error(), "prepareAsset");
    }
}

bool VideoPlayer::_playWithPrepareBlock(bool (VideoPlayer::*prepare)(VideoPlayerView*), VideoPlayerView* view)
{
    if (!_playerReady)
        return false;
    if (prepare != nullptr && !(this->*prepare)(view))
        return false;
    _lastFrameTimestamp = _curFrameTimestamp = kCMTimeZero;
    m_PausedByCaller = false;
    _player->play();
    return true;
}

bool VideoPlayer::PrepareView(VideoPlayerView* view)
{
    view->player = _player;
    return true;
}

bool VideoPlayer::playToView(VideoPlayerView* view)
{
    return view != nullptr && _playWithPrepareBlock(&VideoPlayer::PrepareView, view);
}

bool VideoPlayer::playToTexture()
{
    return _playWithPrepareBlock(&VideoPlayer::PrepareTexture, nullptr);
}

bool VideoPlayer::playVideoPlayer()
{
    return _playWithPrepareBlock(nullptr, nullptr);
}

bool VideoPlayer::isPlaying() const
{
    return _playerReady && _player->rate() != 0.0f;
}

void VideoPlayer::pause()
{
    if (_playerReady && _player->rate() != 0.0f) {
        _player->pause();
        m_PausedByCaller = true;
    }
}

void VideoPlayer::resume()
{
    if (_playerReady && _player->rate() == 0.0f) {
        _player->play();
        m_PausedByCaller = false;
    }
}

void VideoPlayer::rewind()
{
    seekToTimestamp(kCMTimeZero);
}

void VideoPlayer::seekTo(float seconds)
{
    seekToTimestamp(CMTimeMakeWithSeconds(seconds, 1));
}

void VideoPlayer::seekToTimestamp(CMTime time)
{
    if (_player)
        _player->seekToTime(time);
    _lastFrameTimestamp = _curFrameTimestamp = time;
}

uintptr_t VideoPlayer::curFrameTexture()
{
    if (!_reader)
        return 0;
    uintptr_t result = VideoSamplingCurrentTexture(&_videoSampling);
    const CMTime now = _player ? _player->currentTime() : kCMTimeZero;
    // A route change that stopped the player restarts it, once per change; a player the
    // caller paused stays paused.
    if (m_RouteChangesSeen != s_AudioRouteChanges) {
        m_RouteChangesSeen = s_AudioRouteChanges;
        if (_player && _player->rate() == 0.0f && !m_PausedByCaller)
            _player->setRate(1.0f);
    }
    if (CMTimeCompare(now, _curTime) == 0 || _reader->status() != AVAssetReaderStatusReading)
        return result;
    _curTime = now;
    while (_reader->status() == AVAssetReaderStatusReading && !After(_curFrameTimestamp, _curTime)) {
        if (_cmSampleBuffer != nullptr)
            CMSampleBufferRelease(_cmSampleBuffer);
        _cmSampleBuffer = _videoOut->copyNextSampleBuffer();
        if (_cmSampleBuffer == nullptr) {
            cleanupCVTextureCache();
            return 0;
        }
        _curFrameTimestamp = CMSampleBufferGetPresentationTimeStamp(_cmSampleBuffer);
    }
    if (!After(_curFrameTimestamp, _lastFrameTimestamp))
        return result;
    _lastFrameTimestamp = _curFrameTimestamp;
    size_t width = 0, height = 0;
    result = VideoSamplingUploadFrame(&_videoSampling, _cmSampleBuffer, &width, &height);
    _videoSize = CGSize{double(width), double(height)};
    return result;
}

bool VideoPlayer::setAudioVolume(float volume)
{
    if (!_playerReady)
        return false;
    auto mix = std::make_shared<AVMutableAudioMix>();
    for (const AVAssetTrack& track : _playerItem->asset()->tracksWithMediaType(AVMediaTypeAudio)) {
        AVMutableAudioMixInputParameters parameters;
        parameters.volume = volume;
        parameters.at = kCMTimeZero;
        parameters.trackID = track.trackID;
        mix->inputParameters.push_back(parameters);
    }
    _playerItem->setAudioMix(mix);
    return true;
}

float VideoPlayer::durationSeconds() const
{
    if ((_duration.flags & kCMTimeFlags_Valid) == 0)
        return 0.0f;
    return static_cast<float>(CMTimeGetSeconds(_duration));
}

void VideoPlayer::playerItemDidReachEnd()
{
    if (m_Delegate)
        m_Delegate->onPlayerDidFinishPlayingVideo();
}

void VideoPlayer::audioRouteChanged()
{
    ++s_AudioRouteChanges;
}

void VideoPlayer::reportError(const NSError& error, const char* category)
{
    PrintfConsole("[%s]Error: %s\n", category, error.localizedDescription.c_str());
    if (!error.localizedFailureReason.empty())
        PrintfConsole("%s\n", error.localizedFailureReason.c_str());
    if (m_Delegate)
        m_Delegate->onPlayerError(&error);
}

void VideoPlayer::reportErrorWithString(const char* text, const char* category)
{
    PrintfConsole("[%s]Error: %s\n", category, text);
    if (m_Delegate)
        m_Delegate->onPlayerError(nullptr);
}

bool VideoPlayer::prepareReader()
{
    if (!_playerReady)
        return false;
    cleanupAssetReader();
    const std::shared_ptr<AVURLAsset>& asset = _playerItem->asset();
    if (!CanPlayToTexture(asset->URL().get())) {
        reportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return false;
    }
    NSError error;
    _reader = AVAssetReader::assetReaderWithAsset(asset, &error);
    if (!_reader) {
        reportError(error, "prepareReader");
        return false;
    }
    _reader->setTimeRange(kCMTimeZero, _duration);
    const std::vector<AVAssetTrack> tracks = asset->tracksWithMediaType(AVMediaTypeVideo);
    if (!tracks.empty()) {
        _videoOut = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(tracks[0], kCVPixelFormatType_32BGRA);
        _videoOut->alwaysCopiesSampleData = false;
    }
    if (!_videoOut || !_reader->canAddOutput(*_videoOut)) {
        reportErrorWithString("canAddOutput returned false", "prepareReader");
        return false;
    }
    _reader->addOutput(_videoOut);
    if (!_reader->startReading()) {
        reportError(_reader->error(), "prepareReader");
        return false;
    }
    cleanupCVTextureCache();
    VideoSamplingCreate(&_videoSampling);
    return true;
}

void VideoPlayer::cleanupCVTextureCache()
{
    if (_cmSampleBuffer != nullptr) {
        CMSampleBufferRelease(_cmSampleBuffer);
        _cmSampleBuffer = nullptr;
    }
    VideoSamplingRelease(&_videoSampling);
}

void VideoPlayer::cleanupAssetReader()
{
    if (_reader)
        _reader->cancelReading();
    _reader.reset();
    _videoOut.reset();
}

void VideoPlayer::StopObservingItem()
{
    if (!_playerItem)
        return;
    _playerItem->removeStatusObserver(this);
    NSNotificationCenter::Default().RemoveObserver(this, AVPlayerItemDidPlayToEndTimeNotification);
    _playerItem.reset();
}

void VideoPlayer::cleanupPlayer()
{
    if (_player) {
        NSNotificationCenter::Default().RemoveObserver(this, AVAudioSessionRouteChangeNotification);
        if (_playerItem)
            _playerItem->removeStatusObserver(this);
        _player->removeCurrentItemObserver(this);
        _player->pause();
        _player.reset();
    }
    StopObservingItem();
}

void VideoPlayer::unloadPlayer()
{
    cleanupCVTextureCache();
    cleanupAssetReader();
    cleanupPlayer();
    _videoSize = CGSize();
    _duration = _curTime = _curFrameTimestamp = _lastFrameTimestamp = kCMTimeZero;
    _playerReady = _assetReady = _itemReady = false;
}
