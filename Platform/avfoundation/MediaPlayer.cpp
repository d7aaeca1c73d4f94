#include "Platform/avfoundation/MediaPlayer.h"

#include "Platform/uikit/NotificationCenter.h"

const char* const MPMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
const char* const MPMoviePlayerDidExitFullscreenNotification = "MPMoviePlayerDidExitFullscreenNotification";
const char* const MPMovieSourceTypeAvailableNotification = "MPMovieSourceTypeAvailableNotification";
const char* const MPMovieMediaTypesAvailableNotification = "MPMovieMediaTypesAvailableNotification";
const char* const MPMovieNaturalSizeAvailableNotification = "MPMovieNaturalSizeAvailableNotification";

std::unique_ptr<MPMoviePlayerController> MPMoviePlayerController::initWithContentURL(std::shared_ptr<NSURL> url)
{
    if (!url)
        return nullptr;
    std::unique_ptr<MPMoviePlayerController> controller(new MPMoviePlayerController());
    controller->m_URL = std::move(url);
    UIViewAddSubview(&controller->m_View, &controller->m_Background);
    return controller;
}

MPMoviePlayerController::~MPMoviePlayerController()
{
    *m_Alive = false;
    NSNotificationCenter::Default().RemoveObserver(this);
}

void MPMoviePlayerController::prepareToPlay()
{
    if (m_Preparing)
        return;
    m_Preparing = true;
    m_Asset = AVURLAsset::URLAssetWithURL(m_URL);
    std::weak_ptr<bool> alive = m_Alive;
    m_Asset->loadValuesAsynchronouslyForKeys({"tracks", "playable"}, [this, alive] {
        if (!alive.expired())
            Prepared();
    });
}

void MPMoviePlayerController::Prepared()
{
    NSNotificationCenter& center = NSNotificationCenter::Default();
    NSError damage;
    if (!m_Asset->isPlayable() || m_Asset->damaged(&damage)) {
        center.Post(MPMovieSourceTypeAvailableNotification, this);
        return;
    }
    m_SourceType = MPMovieSourceTypeFile;
    center.Post(MPMovieSourceTypeAvailableNotification, this);
    const std::vector<AVAssetTrack> video = m_Asset->tracksWithMediaType(AVMediaTypeVideo);
    m_MediaTypes = (video.empty() ? 0 : MPMovieMediaTypeMaskVideo) |
                   (m_Asset->tracksWithMediaType(AVMediaTypeAudio).empty() ? 0 : MPMovieMediaTypeMaskAudio);
    center.Post(MPMovieMediaTypesAvailableNotification, this);
    if (m_MediaTypes == 0)
        return;
    if (!video.empty()) {
        m_NaturalSize = video[0].naturalSize;
        center.Post(MPMovieNaturalSizeAvailableNotification, this);
    }
    m_Player = AVPlayer::playerWithPlayerItem(AVPlayerItem::playerItemWithAsset(m_Asset));
    AVPlayerItem* item = m_Player->currentItem().get();
    center.AddObserver(this, AVPlayerItemDidPlayToEndTimeNotification, [this, item](void* object) {
        if (object == item)
            NSNotificationCenter::Default().Post(MPMoviePlayerPlaybackDidFinishNotification, this);
    });
    if (m_WantsPlay)
        m_Player->play();
}

void MPMoviePlayerController::play()
{
    m_WantsPlay = true;
    if (m_Player)
        m_Player->play();
    else
        prepareToPlay();
}

void MPMoviePlayerController::pause()
{
    m_WantsPlay = false;
    if (m_Player)
        m_Player->pause();
}

void MPMoviePlayerController::stop()
{
    pause();
    if (m_Player)
        m_Player->seekToTime(kCMTimeZero);
}

void MPMoviePlayerController::SimulateExitFullscreen()
{
    NSNotificationCenter::Default().Post(MPMoviePlayerDidExitFullscreenNotification, this);
}
