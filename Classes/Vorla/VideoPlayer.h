// One video file or stream played with the media kit's player: shown in a view, handed to
// a full-screen player controller, or (local files only) read frame by frame with an asset
// reader and turned into an engine texture through the CoreVideo texture cache. Readiness,
// the end of the video and errors go to a delegate. Main thread only; the asset's keys load
// on a thread and come back on the main queue.
#pragma once

#include <cstdint>
#include <memory>

#include "Classes/Vorla/CMVideoSampling.h"
#include "Platform/avfoundation/AVFoundation.h"

class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
    // Null for errors that only have a text.
    virtual void onPlayerError(const NSError* error) = 0;
};

// A view whose layer shows a player.
struct VideoPlayerView
{
    ~VideoPlayerView() { player.reset(); }
    std::shared_ptr<AVPlayer> player;
};

class VideoPlayer
{
public:
    VideoPlayer();
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // A file URL (the texture path reads only local files).
    static bool CanPlayToTexture(const NSURL* url);
    // True when fitting the video's aspect into the screen's leaves only a rounding's border,
    // so that aspect fill loses nothing.
    static bool CheckScalingModeAspectFill(CGSize videoSize, CGSize screenSize);

    // NO for a null URL; else the keys load and prepareAsset follows on the main queue.
    bool loadVideo(std::shared_ptr<NSURL> url);
    void prepareAsset(const std::shared_ptr<AVURLAsset>& asset);

    bool playToView(VideoPlayerView* view);
    bool playToTexture();
    bool playVideoPlayer();
    bool isPlaying() const;
    void pause();
    void resume();
    void rewind();
    // Whole seconds (timescale 1): 2.7 seeks to 2.
    void seekTo(float seconds);
    void seekToTimestamp(CMTime time);
    // Once per rendered frame: the texture of the frame at the player's time (a GL name or a
    // Metal texture's address); 0 before the first frame and after the last.
    uintptr_t curFrameTexture();
    bool setAudioVolume(float volume);

    void unloadPlayer();

    bool readyToPlay() const { return _playerReady; }
    CGSize videoSize() const { return _videoSize; }
    CMTime duration() const { return _duration; }
    float durationSeconds() const;
    VideoPlayerDelegate* delegate() const { return m_Delegate; }
    void setDelegate(VideoPlayerDelegate* delegate) { m_Delegate = delegate; }
    const std::shared_ptr<AVPlayer>& player() const { return _player; }
    // The reader's track output of the texture path (null without one).
    const AVAssetReaderTrackOutput* videoOutput() const { return _videoOut.get(); }
    // How often the audio route changed in this process (each change resumes a texture
    // player that it stopped, once).
    static int AudioRouteChangeCount();

private:
    enum
    {
        kItemStatusContext = 1,
        kPlayerItemContext = 2
    };
    void observeValue(int context, intptr_t newValue);
    bool _playWithPrepareBlock(bool (VideoPlayer::*prepare)(VideoPlayerView*), VideoPlayerView* view);
    bool PrepareView(VideoPlayerView* view);
    bool PrepareTexture(VideoPlayerView*) { return prepareReader(); }
    bool prepareReader();
    void playerItemDidReachEnd();
    void audioRouteChanged();
    void reportError(const NSError& error, const char* category);
    void reportErrorWithString(const char* text, const char* category);
    void cleanupCVTextureCache();
    void cleanupAssetReader();
    void cleanupPlayer();
    void StopObservingItem();

    // Not owned: the delegate outlives its player.
    VideoPlayerDelegate* m_Delegate = nullptr;
    std::shared_ptr<AVPlayerItem> _playerItem;
    std::shared_ptr<AVPlayer> _player;
    std::shared_ptr<AVAssetReader> _reader;
    std::shared_ptr<AVAssetReaderTrackOutput> _videoOut;
    CMSampleBuffer* _cmSampleBuffer = nullptr;
    CMVideoSampling _videoSampling = {};
    CMTime _duration, _curTime, _curFrameTimestamp, _lastFrameTimestamp;
    CGSize _videoSize;
    bool _playerReady = false, _assetReady = false, _itemReady = false;
    // Paused through pause (a route change does not restart it), and the route changes seen.
    bool m_PausedByCaller = false;
    int m_RouteChangesSeen = 0;
    // Cleared when the player goes, so that a completion queued for it does nothing.
    std::shared_ptr<bool> m_Alive;
};
