// Full-screen movies: the engine paused while a movie plays and resumed at its end, on
// the movie player and on AVKit, missing files, cancel-on-touch and the aspect-fill switch.
#include <gtest/gtest.h>

#include <string>

#include "Classes/UI/VorlaView.h"
#include "Classes/VideoPlayback.h"
#include "Classes/VorlaAppController.h"
#include "Platform/avfoundation/DispatchMain.h"
#include "Platform/uikit/UIKitViews.h"
#include "Platform/uikit/tests/FakeRunLoopClock.h"
#include "Runtime/player/PlayerPause.h"
#include "VideoFileWriter.h"

namespace {

std::shared_ptr<NSURL> MovieURL(const char* name, int width, int height, int frames)
{
    const std::string path = ::testing::TempDir() + "/" + name;
    static std::vector<std::string> written;
    if (std::find(written.begin(), written.end(), path) == written.end()) {
        EXPECT_TRUE(WriteTestVideo(path, width, height, frames, 10));
        written.push_back(path);
    }
    return NSURL::URLWithString("file://" + path);
}

class MoviePlayback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetPlayerPause(kPlayerRunning, false);
        UIScreen::Main().bounds = {667.0, 375.0};
    }
    void TearDown() override
    {
        ShellReleaseFullScreenMovie();
        DrainMainQueue();
        AVKitSetFrameworkPresent(true);
        UIScreen::Main() = UIScreen();
        SetPlayerPause(kPlayerRunning, false);
    }
    // Runs the main queue until the predicate holds (bounded).
    template <class F> void RunUntil(F done)
    {
        for (int i = 0; i < 200 && !done(); ++i) {
            WaitForMainQueue(0.05);
            DrainMainQueue();
        }
    }
    // A movie-player movie that ends on a tap, once its cancel view is up (null if not).
    MPVideoPlayback* StartCancellableMovie()
    {
        AVKitSetFrameworkPresent(false);
        ShellPlayFullScreenMovie(MovieURL("vorla-movie-64.mkv", 64, 48, 30), UIColor(), false, 1, true);
        MPVideoPlayback* playback = ShellCurrentMPVideoPlayback();
        if (playback == nullptr)
            return nullptr;
        RunUntil([&] { return playback->cancelOnTouchView != nullptr; });
        return playback->cancelOnTouchView != nullptr ? playback : nullptr;
    }
    FakeRunLoopClock m_Clock;
};

TEST_F(MoviePlayback, MoviePlayerPausesTheEngineUntilTheEnd)
{
    AVKitSetFrameworkPresent(false);
    EXPECT_FALSE(AVKitVideoPlayback::IsSupported());
    ShellPlayFullScreenMovie(MovieURL("vorla-movie-64.mkv", 64, 48, 30), UIColor::blackColor(), true, 1, false);
    MPVideoPlayback* playback = ShellCurrentMPVideoPlayback();
    ASSERT_NE(nullptr, playback);
    EXPECT_TRUE(ShellIsPaused());
    RunUntil([&] { return playback->moviePlayer && playback->moviePlayer->player() != nullptr; });
    ASSERT_TRUE(playback->moviePlayer && playback->moviePlayer->player());
    EXPECT_EQ(UIColor::blackColor(), playback->moviePlayer->backgroundView()->backgroundColor);
    // 64 x 48 does not fill 667 x 375: aspect fit stays.
    EXPECT_EQ(1, playback->moviePlayer->scalingMode);

    // A route change stops the player; the movie plays on.
    AVPlayer::SimulateAudioRouteChange();
    EXPECT_NE(0.0f, playback->moviePlayer->player()->rate());

    m_Clock.now += 4.0;
    RunUntil([] { return ShellCurrentMPVideoPlayback() == nullptr; });
    EXPECT_EQ(nullptr, ShellCurrentMPVideoPlayback());
    EXPECT_FALSE(ShellIsPaused());
}

TEST_F(MoviePlayback, MissingOrRefusedMoviesFinishAndResume)
{
    for (bool avkit : {false, true}) {
        SCOPED_TRACE(avkit ? "AVKit" : "movie player");
        AVKitSetFrameworkPresent(avkit);
        for (std::shared_ptr<NSURL> url :
             {NSURL::URLWithString("file://" + ::testing::TempDir() + "/vorla-movie-missing.mkv"),
              std::shared_ptr<NSURL>()}) {
            SetPlayerPause(kPlayerRunning, false);
            ShellPlayFullScreenMovie(url, UIColor::blackColor(), false, 1, false);
            EXPECT_TRUE(ShellIsPaused());
            RunUntil([] { return !ShellIsPaused(); });
            EXPECT_FALSE(ShellIsPaused());
            EXPECT_EQ(nullptr, ShellCurrentMPVideoPlayback());
            EXPECT_EQ(nullptr, ShellCurrentAVKitVideoPlayback());
        }
    }
}

TEST_F(MoviePlayback, FinishAfterAnotherResumeChangesNothing)
{
    AVKitSetFrameworkPresent(false);
    ShellPlayFullScreenMovie(MovieURL("vorla-movie-64.mkv", 64, 48, 30), UIColor(), false, 1, false);
    MPVideoPlayback* playback = ShellCurrentMPVideoPlayback();
    ASSERT_NE(nullptr, playback);
    SetPlayerPause(kPlayerRunning, false);
    SetPlayerPause(kPlayerPausing, false);
    playback->finish();
    EXPECT_EQ(kPlayerPausing, GetPlayerPause());
    playback->finish();
    EXPECT_EQ(kPlayerPausing, GetPlayerPause());
}

TEST_F(MoviePlayback, CancelOnTouchEndsOnAnEndedTouchOnly)
{
    MPVideoPlayback* playback = StartCancellableMovie();
    ASSERT_NE(nullptr, playback);
    CancelOnTouchView* view = playback->cancelOnTouchView.get();
    EXPECT_DOUBLE_EQ(667.0, view->frame.size.width);
    EXPECT_EQ(view, playback->moviePlayer->view()->superview);
    view->touchesBegan();
    view->touchesMoved();
    view->touchesCancelled();
    EXPECT_EQ(playback, ShellCurrentMPVideoPlayback());
    EXPECT_TRUE(ShellIsPaused());
    view->touchesEnded();
    EXPECT_EQ(nullptr, ShellCurrentMPVideoPlayback());
    EXPECT_FALSE(ShellIsPaused());
}

// The main view's layout hands its new size to the cancel view over it, and the cancel
// view to the movie's view inside it.
TEST_F(MoviePlayback, TheMainViewsLayoutResizesTheCancelView)
{
    MPVideoPlayback* playback = StartCancellableMovie();
    ASSERT_NE(nullptr, playback);
    RegisterVorlaViewClasses();
    std::unique_ptr<VorlaView> mainView(CreateVorlaViewFromMainScreen());
    UIViewAddSubview(mainView.get(), playback->cancelOnTouchView.get());
    UIScreen::Main().bounds = {568.0, 320.0};
    ObjCSend(mainView.get(), "layoutSubviews");
    EXPECT_DOUBLE_EQ(568.0, playback->cancelOnTouchView->frame.size.width);
    EXPECT_DOUBLE_EQ(320.0, playback->cancelOnTouchView->frame.size.height);
    EXPECT_DOUBLE_EQ(568.0, playback->moviePlayer->view()->frame.size.width);
    playback->cancelOnTouchView->removeFromSuperview();
}

TEST_F(MoviePlayback, MatchingAspectSwitchesToAspectFill)
{
    struct Case
    {
        const char* file;
        int width, height;
        double screenW, screenH;
        int scaling;
    };
    const Case cases[] = {
        {"vorla-movie-1920.mkv", 1920, 1080, 667, 375, 2},
        {"vorla-movie-1920.mkv", 1920, 1080, 568, 320, 1},
        {"vorla-movie-640.mkv", 640, 480, 568, 320, 1},
    };
    AVKitSetFrameworkPresent(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " on " << c.screenW);
        UIScreen::Main().bounds = {c.screenW, c.screenH};
        ShellPlayFullScreenMovie(MovieURL(c.file, c.width, c.height, 1), UIColor(), false, 1, false);
        MPVideoPlayback* playback = ShellCurrentMPVideoPlayback();
        ASSERT_NE(nullptr, playback);
        RunUntil([&] { return playback->moviePlayer && playback->moviePlayer->player() != nullptr; });
        ASSERT_TRUE(playback->moviePlayer);
        EXPECT_EQ(c.scaling, playback->moviePlayer->scalingMode);
    }
}

TEST_F(MoviePlayback, AVKitPlaysThroughTheVideoPlayer)
{
    AVKitSetFrameworkPresent(true);
    ASSERT_TRUE(AVKitVideoPlayback::IsSupported());
    ShellPlayFullScreenMovie(MovieURL("vorla-movie-64.mkv", 64, 48, 30), UIColor(), true, 1, false);
    AVKitVideoPlayback* playback = ShellCurrentAVKitVideoPlayback();
    ASSERT_NE(nullptr, playback);
    EXPECT_TRUE(ShellIsPaused());
    RunUntil([&] { return playback->videoViewController != nullptr && playback->videoViewController->player; });
    ASSERT_NE(nullptr, playback->videoViewController);
    EXPECT_TRUE(playback->videoPlayer->isPlaying());
    EXPECT_EQ(std::string(AVLayerVideoGravityResizeAspect), playback->videoViewController->videoGravity);
    // A tap ends it only when it is cancellable.
    playback->handleTap(3);
    EXPECT_EQ(playback, ShellCurrentAVKitVideoPlayback());
    // Dismissing the controller finishes the movie.
    EXPECT_EQ(nullptr, playback->animationControllerForDismissedController(playback->videoViewController));
    EXPECT_EQ(nullptr, ShellCurrentAVKitVideoPlayback());
    EXPECT_FALSE(ShellIsPaused());
}

} // namespace
