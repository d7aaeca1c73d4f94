// Full-screen movies over the game while the engine is paused: MPVideoPlayback over the
// movie player controller, AVKitVideoPlayback over the AVKit player view controller fed by
// a VideoPlayer, and the transparent CancelOnTouchView that ends a movie on a finished
// touch. Creating a playback pauses the engine; finishing it resumes the engine when it is
// still paused. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Classes/Vorla/VideoPlayer.h"
#include "Platform/avfoundation/AVKit.h"
#include "Platform/avfoundation/MediaPlayer.h"
#include "Platform/uikit/UIKitViews.h"

struct CancelOnTouchView : UIKitView
{
    // initWithOnTouchBlock: the root view's bounds, a clear background.
    explicit CancelOnTouchView(std::function<void()> onTouch);
    void touchesBegan() {}
    void touchesMoved() {}
    void touchesEnded();
    void touchesCancelled() {}
    // The root view's bounds for the view and each of its subviews.
    void onVorlaUpdateViewLayout();

    std::function<void()> onTouch;
};

struct MPVideoPlayback : NSObject
{
    // initAndPlay:bgColor:controls:scaling:cancelOnTouch:
    MPVideoPlayback(std::shared_ptr<NSURL> url, UIColor bgColor, int64_t controlMode, int64_t scalingMode,
                    bool cancelOnTouch);
    ~MPVideoPlayback() override;

    void actuallyStartTheMovie();
    void moviePlayBackDidFinish();
    void moviePlayBackSourceTypeAvailable();
    void moviePlayBackMediaTypesAvailable();
    void moviePlayBackNaturalSizeAvailable();
    void audioRouteChanged();
    void viewDidLayoutSubviews();
    void finish();

    std::unique_ptr<MPMoviePlayerController> moviePlayer;
    std::unique_ptr<CancelOnTouchView> cancelOnTouchView;
    UIColor bgColor;
    int64_t controlMode;
    int64_t scalingMode;
    bool cancelOnTouch;

private:
    std::shared_ptr<NSURL> m_URL;
    std::recursive_mutex m_Finishing;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

struct AVKitVideoPlayback : NSObject, VideoPlayerDelegate
{
    // initAndPlay:bgColor:showControls:videoGravity:cancelOnTouch:
    AVKitVideoPlayback(std::shared_ptr<NSURL> url, UIColor bgColor, bool showControls, const std::string& videoGravity,
                       bool cancelOnTouch);
    ~AVKitVideoPlayback() override;

    // The player view controller class was found.
    static bool IsSupported();

    void actuallyStartTheMovie();
    void onPlayerReady() override;
    void onPlayerDidFinishPlayingVideo() override { finish(); }
    void onPlayerError(const NSError*) override { finish(); }
    // animationControllerForDismissedController: (returns nil, the default animation).
    NSObject* animationControllerForDismissedController(NSObject* controller);
    // handleTap: with the recogniser's state (3 ended).
    void handleTap(int state);
    void finish();

    AVPlayerViewController* videoViewController = nullptr;
    std::unique_ptr<VideoPlayer> videoPlayer;
    std::unique_ptr<CancelOnTouchView> cancelOnTouchView;
    UIColor bgColor;
    std::string videoGravity;
    bool showControls;
    bool cancelOnTouch;

private:
    std::shared_ptr<NSURL> m_URL;
    std::recursive_mutex m_Finishing;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

// The current full-screen movie of each kind (null when none); finish clears it.
MPVideoPlayback* ShellCurrentMPVideoPlayback();
AVKitVideoPlayback* ShellCurrentAVKitVideoPlayback();
// Plays a movie over the game: AVKit when it is supported, else the movie player; the new
// playback becomes the current one of its kind and is kept until the next movie (the one
// before it is finished). Scaling mode 1 aspect fit, 2 aspect fill.
NSObject* ShellPlayFullScreenMovie(std::shared_ptr<NSURL> url, UIColor bgColor, bool showControls, int scalingMode,
                                   bool cancelOnTouch);
// Finishes and drops the kept playback (shut-down, tests).
void ShellReleaseFullScreenMovie();
