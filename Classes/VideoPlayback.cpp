#include "Classes/VideoPlayback.h"

#include "Classes/AppLifecycle.h"
#include "Classes/ShellViews.h"
#include "Classes/Vorla/ViewControllerListener.h"
#include "Classes/VorlaAppController.h"
#include "Platform/avfoundation/DispatchMain.h"
#include "Platform/uikit/NotificationCenter.h"
#include "Platform/uikit/RunLoop.h"
#include "Runtime/ios/ObjCUtilities.h"

namespace {
MPVideoPlayback* s_CurrentMP = nullptr;
AVKitVideoPlayback* s_CurrentAVKit = nullptr;
std::unique_ptr<NSObject> s_Kept;

CGRect RootBounds()
{
    const CGSize size = ShellRootViewBoundsSize();
    return CGRectMake(0.0, 0.0, size.width, size.height);
}

// Adds the view to the root view (nothing without one).
void ShowOverRoot(UIKitView* view)
{
    if (NSObject* root = ShellRootView())
        UIViewAddSubview(root, view);
}

// actuallyStartTheMovie: on the next turn of the main run loop (through the main queue,
// so that a playback dropped before then is not started).
template <class T> void StartOnNextTurn(T* playback, const std::shared_ptr<bool>& alive)
{
    EnsureMainQueueSource();
    std::weak_ptr<bool> weak = alive;
    DispatchAsyncMain([playback, weak] {
        if (!weak.expired() && *weak.lock())
            ObjCSend(playback, "actuallyStartTheMovie:");
    });
}

template <class T> T* Self(NSObject* object)
{
    return static_cast<T*>(object);
}

ObjCClass* MPClass()
{
    static ObjCClass* s_Class = [] {
        ObjCClass* cls = ObjCRegisterClass("MPVideoPlayback", "NSObject");
        ObjCClassAddMethod(
            cls, "actuallyStartTheMovie:",
            [](NSObject* self, void*) -> intptr_t {
                Self<MPVideoPlayback>(self)->actuallyStartTheMovie();
                return 0;
            },
            "v24@0:8@16");
        ObjCClassAddMethod(
            cls, "viewDidLayoutSubviews:",
            [](NSObject* self, void*) -> intptr_t {
                Self<MPVideoPlayback>(self)->viewDidLayoutSubviews();
                return 0;
            },
            "v24@0:8@16");
        return cls;
    }();
    return s_Class;
}

// The cancel view answers the main view's layout message.
ObjCClass* CancelOnTouchClass()
{
    static ObjCClass* s_Class = [] {
        ObjCClass* cls = ObjCRegisterClass("VorlaCancelOnTouchView", "NSObject");
        ObjCClassAddMethod(
            cls, "onVorlaUpdateViewLayout",
            [](NSObject* self, void*) -> intptr_t {
                Self<CancelOnTouchView>(self)->onVorlaUpdateViewLayout();
                return 0;
            },
            "v16@0:8");
        return cls;
    }();
    return s_Class;
}

ObjCClass* AVKitClass()
{
    static ObjCClass* s_Class = [] {
        ObjCClass* cls = ObjCRegisterClass("AVKitVideoPlayback", "NSObject");
        ObjCClassAddMethod(
            cls, "actuallyStartTheMovie:",
            [](NSObject* self, void*) -> intptr_t {
                Self<AVKitVideoPlayback>(self)->actuallyStartTheMovie();
                return 0;
            },
            "v24@0:8@16");
        return cls;
    }();
    return s_Class;
}

// The player view controller class with its orientations answered by the root view
// controller; null without AVKit.
ObjCClass* PlayerViewControllerClass()
{
    ObjCClass* cls = AVKitPlayerViewControllerClass();
    static ObjCClass* s_Prepared = nullptr;
    if (cls != nullptr && s_Prepared != cls) {
        s_Prepared = cls;
        ObjCSetKnownInstanceMethod(cls, "supportedInterfaceOrientations", [](NSObject*, void*) -> intptr_t {
            VorlaAppController* delegate = GetVorlaAppController();
            NSObject* root = delegate != nullptr ? delegate->_rootController : nullptr;
            return root != nullptr && ObjCRespondsToSelector(root, "supportedInterfaceOrientations")
                       ? ObjCSend(root, "supportedInterfaceOrientations")
                       : 30;
        });
    }
    return cls;
}
} // namespace

// ---- the cancel view --------------------------------------------------------------------

CancelOnTouchView::CancelOnTouchView(std::function<void()> block) : onTouch(std::move(block))
{
    isa = CancelOnTouchClass();
    frame = RootBounds();
    backgroundColor = UIColor::clearColor();
}

void CancelOnTouchView::touchesEnded()
{
    if (onTouch)
        onTouch();
}

void CancelOnTouchView::onVorlaUpdateViewLayout()
{
    frame = RootBounds();
    for (UIKitView* child : UIViewSubviews(this))
        child->frame = frame;
}

// ---- the movie player -------------------------------------------------------------------

MPVideoPlayback::MPVideoPlayback(std::shared_ptr<NSURL> url, UIColor color, int64_t controls, int64_t scaling,
                                 bool cancel)
    : bgColor(color), controlMode(controls), scalingMode(scaling), cancelOnTouch(cancel), m_URL(std::move(url))
{
    isa = MPClass();
    ShellSetPaused(1);
    AddViewControllerListener(this);
    StartOnNextTurn(this, m_Alive);
}

MPVideoPlayback::~MPVideoPlayback()
{
    *m_Alive = false;
    finish();
}

void MPVideoPlayback::actuallyStartTheMovie()
{
    moviePlayer = MPMoviePlayerController::initWithContentURL(m_URL);
    if (!moviePlayer) {
        // Nothing to show: the engine must not stay paused.
        finish();
        return;
    }
    moviePlayer->backgroundView()->backgroundColor = bgColor;
    moviePlayer->prepareToPlay();
    moviePlayer->controlStyle = controlMode;
    moviePlayer->scalingMode = scalingMode;
    NSNotificationCenter& center = NSNotificationCenter::Default();
    MPMoviePlayerController* player = moviePlayer.get();
    auto fromPlayer = [this, player](void (MPVideoPlayback::*handler)()) {
        return [this, player, handler](void* object) {
            if (object == player)
                (this->*handler)();
        };
    };
    center.AddObserver(this, MPMoviePlayerPlaybackDidFinishNotification,
                       fromPlayer(&MPVideoPlayback::moviePlayBackDidFinish));
    center.AddObserver(this, MPMoviePlayerDidExitFullscreenNotification,
                       fromPlayer(&MPVideoPlayback::moviePlayBackDidFinish));
    center.AddObserver(this, MPMovieSourceTypeAvailableNotification,
                       fromPlayer(&MPVideoPlayback::moviePlayBackSourceTypeAvailable));
    center.AddObserver(this, MPMovieMediaTypesAvailableNotification,
                       fromPlayer(&MPVideoPlayback::moviePlayBackMediaTypesAvailable));
    center.AddObserver(this, MPMovieNaturalSizeAvailableNotification,
                       fromPlayer(&MPVideoPlayback::moviePlayBackNaturalSizeAvailable));
    center.AddObserver(this, AVAudioSessionRouteChangeNotification, [this](void*) { audioRouteChanged(); });
    moviePlayer->view()->frame = RootBounds();
    UIKitView* shown = moviePlayer->view();
    if (cancelOnTouch) {
        cancelOnTouchView = std::make_unique<CancelOnTouchView>([] {
            if (s_CurrentMP != nullptr)
                s_CurrentMP->finish();
        });
        UIViewAddSubview(cancelOnTouchView.get(), moviePlayer->view());
        shown = cancelOnTouchView.get();
    }
    ShowOverRoot(shown);
}

void MPVideoPlayback::moviePlayBackDidFinish()
{
    finish();
}

void MPVideoPlayback::moviePlayBackSourceTypeAvailable()
{
    if (moviePlayer && moviePlayer->movieSourceType() == MPMovieSourceTypeUnknown)
        finish();
}

void MPVideoPlayback::moviePlayBackMediaTypesAvailable()
{
    if (moviePlayer && moviePlayer->movieMediaTypes() == 0)
        finish();
}

void MPVideoPlayback::moviePlayBackNaturalSizeAvailable()
{
    if (moviePlayer && VideoPlayer::CheckScalingModeAspectFill(moviePlayer->naturalSize(), ShellRootViewBoundsSize()) &&
        moviePlayer->scalingMode == MPMovieScalingModeAspectFit)
        moviePlayer->scalingMode = MPMovieScalingModeAspectFill;
}

void MPVideoPlayback::audioRouteChanged()
{
    // Playback resumes after a headphone change.
    if (moviePlayer)
        moviePlayer->play();
}

void MPVideoPlayback::viewDidLayoutSubviews()
{
    if (moviePlayer)
        moviePlayer->view()->frame = RootBounds();
}

void MPVideoPlayback::finish()
{
    std::lock_guard<std::recursive_mutex> lock(m_Finishing);
    if (moviePlayer)
        NSNotificationCenter::Default().RemoveObserver(this);
    std::unique_ptr<MPMoviePlayerController> player = std::move(moviePlayer);
    if (player)
        player->view()->removeFromSuperview();
    if (cancelOnTouchView) {
        cancelOnTouchView->removeFromSuperview();
        cancelOnTouchView.reset();
    }
    if (player) {
        player->pause();
        player->stop();
        player.reset();
    }
    RemoveViewControllerListener(this);
    if (s_CurrentMP == this)
        s_CurrentMP = nullptr;
    if (ShellIsPaused())
        ShellSetPaused(0);
}

// ---- the AVKit player -------------------------------------------------------------------

AVKitVideoPlayback::AVKitVideoPlayback(std::shared_ptr<NSURL> url, UIColor color, bool controls,
                                       const std::string& gravity, bool cancel)
    : bgColor(color), videoGravity(gravity), showControls(controls), cancelOnTouch(cancel), m_URL(std::move(url))
{
    isa = AVKitClass();
    ShellSetPaused(1);
    StartOnNextTurn(this, m_Alive);
}

AVKitVideoPlayback::~AVKitVideoPlayback()
{
    *m_Alive = false;
    finish();
}

bool AVKitVideoPlayback::IsSupported()
{
    return PlayerViewControllerClass() != nullptr;
}

void AVKitVideoPlayback::actuallyStartTheMovie()
{
    ObjCClass* cls = PlayerViewControllerClass();
    videoViewController = cls != nullptr ? static_cast<AVPlayerViewController*>(ObjCCreateInstance(cls)) : nullptr;
    if (videoViewController == nullptr) {
        finish();
        return;
    }
    videoViewController->showsPlaybackControls = showControls;
    videoViewController->controllerView.backgroundColor = bgColor;
    videoViewController->videoGravity = videoGravity;
    videoViewController->transitioningDelegate = this;
    if (cancelOnTouch) {
        cancelOnTouchView = std::make_unique<CancelOnTouchView>([] {
            if (s_CurrentAVKit != nullptr)
                s_CurrentAVKit->finish();
        });
        UIViewAddSubview(&videoViewController->controllerView, cancelOnTouchView.get());
    }
    videoPlayer = std::make_unique<VideoPlayer>();
    videoPlayer->setDelegate(this);
    if (!videoPlayer->loadVideo(m_URL))
        // A URL the player refuses: the engine must not stay paused.
        finish();
}

void AVKitVideoPlayback::onPlayerReady()
{
    videoViewController->player = videoPlayer->player();
    if (VideoPlayer::CheckScalingModeAspectFill(videoPlayer->videoSize(), ShellRootViewBoundsSize()) &&
        videoViewController->videoGravity == AVLayerVideoGravityResizeAspect)
        videoViewController->videoGravity = AVLayerVideoGravityResizeAspectFill;
    videoPlayer->playVideoPlayer();
    NSObject* top = ShellTopMostController();
    if (top != videoViewController && !videoViewController->isBeingPresented &&
        videoViewController->presentingViewController == nullptr)
        UIViewControllerPresent(static_cast<UIViewController*>(top), videoViewController);
}

NSObject* AVKitVideoPlayback::animationControllerForDismissedController(NSObject* controller)
{
    if (controller == videoViewController)
        finish();
    return nullptr;
}

void AVKitVideoPlayback::handleTap(int state)
{
    if (cancelOnTouch && state == 3)
        finish();
}

void AVKitVideoPlayback::finish()
{
    std::lock_guard<std::recursive_mutex> lock(m_Finishing);
    // Dismissed whether or not it is on top, so that no presenter keeps the controller.
    if (videoViewController != nullptr && !videoViewController->isBeingDismissed)
        UIViewControllerDismiss(videoViewController);
    if (cancelOnTouchView) {
        cancelOnTouchView->removeFromSuperview();
        cancelOnTouchView.reset();
    }
    if (videoPlayer) {
        videoPlayer->unloadPlayer();
        videoPlayer.reset();
    }
    delete videoViewController;
    videoViewController = nullptr;
    if (s_CurrentAVKit == this)
        s_CurrentAVKit = nullptr;
    if (ShellIsPaused())
        ShellSetPaused(0);
}

// ---- choosing a player ------------------------------------------------------------------

MPVideoPlayback* ShellCurrentMPVideoPlayback()
{
    return s_CurrentMP;
}

AVKitVideoPlayback* ShellCurrentAVKitVideoPlayback()
{
    return s_CurrentAVKit;
}

NSObject* ShellPlayFullScreenMovie(std::shared_ptr<NSURL> url, UIColor bgColor, bool showControls, int scalingMode,
                                   bool cancelOnTouch)
{
    ShellReleaseFullScreenMovie();
    if (AVKitVideoPlayback::IsSupported()) {
        const char* gravity = scalingMode == MPMovieScalingModeAspectFill ? AVLayerVideoGravityResizeAspectFill
                                                                          : AVLayerVideoGravityResizeAspect;
        auto* playback = new AVKitVideoPlayback(std::move(url), bgColor, showControls, gravity, cancelOnTouch);
        s_CurrentAVKit = playback;
        s_Kept.reset(playback);
    } else {
        auto* playback = new MPVideoPlayback(std::move(url), bgColor, showControls ? 1 : 0, scalingMode, cancelOnTouch);
        s_CurrentMP = playback;
        s_Kept.reset(playback);
    }
    return s_Kept.get();
}

void ShellReleaseFullScreenMovie()
{
    s_Kept.reset();
}
