// The phone's movie player controller over the audio-visual kit's stand-in: it loads its
// file when asked to prepare, then posts the source type, media types and natural size it
// found and plays; the end of the movie, and leaving full screen, are posted too. Main
// thread only.
#pragma once

#include <memory>

#include "Platform/avfoundation/AVFoundation.h"
#include "Platform/uikit/UIKitViews.h"

extern const char* const MPMoviePlayerPlaybackDidFinishNotification;
extern const char* const MPMoviePlayerDidExitFullscreenNotification;
extern const char* const MPMovieSourceTypeAvailableNotification;
extern const char* const MPMovieMediaTypesAvailableNotification;
extern const char* const MPMovieNaturalSizeAvailableNotification;

enum
{
    MPMovieSourceTypeUnknown = 0,
    MPMovieSourceTypeFile = 1,
    MPMovieMediaTypeMaskVideo = 1,
    MPMovieMediaTypeMaskAudio = 2,
    MPMovieScalingModeAspectFit = 1,
    MPMovieScalingModeAspectFill = 2,
};

class MPMoviePlayerController
{
public:
    // Null for a null URL.
    static std::unique_ptr<MPMoviePlayerController> initWithContentURL(std::shared_ptr<NSURL> url);
    ~MPMoviePlayerController();

    UIKitView* view() { return &m_View; }
    UIKitView* backgroundView() { return &m_Background; }
    int64_t controlStyle = 0;
    int64_t scalingMode = MPMovieScalingModeAspectFit;
    int movieSourceType() const { return m_SourceType; }
    int movieMediaTypes() const { return m_MediaTypes; }
    CGSize naturalSize() const { return m_NaturalSize; }

    void prepareToPlay();
    void play();
    void pause();
    void stop();
    // The user leaving full screen (tests).
    void SimulateExitFullscreen();
    AVPlayer* player() const { return m_Player.get(); }

private:
    void Prepared();

    std::shared_ptr<NSURL> m_URL;
    std::shared_ptr<AVURLAsset> m_Asset;
    std::shared_ptr<AVPlayer> m_Player;
    UIKitView m_View;
    UIKitView m_Background;
    int m_SourceType = MPMovieSourceTypeUnknown;
    int m_MediaTypes = 0;
    CGSize m_NaturalSize;
    bool m_Preparing = false;
    bool m_WantsPlay = true;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};
