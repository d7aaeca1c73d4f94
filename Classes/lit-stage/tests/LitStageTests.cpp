// The lit stage drawn by vorla-player through its player loop on Mesa, checked from the
// captured frame's pixels at the places the stage's own camera projects its parts to: the
// cube's faces by their light, its soft shadow on the ground, the fog over the far ground,
// the sky above the horizon, the particles' billboards around their emitter, the overlay
// canvas's score text inside its rect transform's rectangle; runs repeat their pixels
// (headless twice, and in a window on SDL's offscreen driver); without its lights the cube
// shows the light probes' light alone and casts no shadow. With the built-in font's data
// damaged the player reports it and draws the first frame without the text, and the cube
// (whose Animator has no controller) stands where it stands at the last frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Classes/vorla-player/tests/PlayerProgramSupport.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/text-and-ui/RectTransform.h"
#include "Tools/data-builder/DataBuilder.h"
#include "Tools/data-builder/LitStage.h"

using namespace PlayerProgram;

namespace {

// The player's screen: the device's portrait mode.
constexpr int kWidth = 750;
constexpr int kHeight = 1334;
constexpr int kFrames = 120;

struct Pixel
{
    int r, g, b;
    int Sum() const { return r + g + b; }
};

int Distance(const Pixel& a, const ColorRGBA& c)
{
    return std::abs(a.r - static_cast<int>(std::lround(c.r * 255.0f))) +
           std::abs(a.g - static_cast<int>(std::lround(c.g * 255.0f))) +
           std::abs(a.b - static_cast<int>(std::lround(c.b * 255.0f)));
}

// The stage's camera in this process, projecting world points to image pixels (top row 0).
class StageEye
{
public:
    StageEye()
    {
        m_Object = CreateGameObjectWithTransform("Stage Eye");
        m_Camera = static_cast<Camera*>(AddComponent(*m_Object, Camera::kClassID));
        ConfigureLitStageCamera(*m_Camera);
        m_Camera->SetAspect(static_cast<float>(kWidth) / static_cast<float>(kHeight));
    }
    ~StageEye() { DestroyObjectImmediate(m_Object); }
    StageEye(const StageEye&) = delete;
    StageEye& operator=(const StageEye&) = delete;

    // The pixel the world point lands on; false when it is off screen or behind the eye.
    bool Project(const Vector3f& world, int& x, int& y) const
    {
        // The camera's matrices (this process has no screen for its viewport helpers).
        const Matrix4x4f clip = m_Camera->GetProjectionMatrix() * m_Camera->GetWorldToCameraMatrix();
        float p[4];
        for (int row = 0; row < 4; ++row)
            p[row] =
                clip.Get(row, 0) * world.x + clip.Get(row, 1) * world.y + clip.Get(row, 2) * world.z + clip.Get(row, 3);
        if (p[3] <= 0.0f)
            return false;
        x = static_cast<int>(std::floor((p[0] / p[3] * 0.5f + 0.5f) * kWidth));
        y = static_cast<int>(std::floor((0.5f - p[1] / p[3] * 0.5f) * kHeight));
        return x >= 0 && x < kWidth && y >= 0 && y < kHeight;
    }

private:
    GameObject* m_Object = nullptr;
    Camera* m_Camera = nullptr;
};

// The score text's rectangle in image pixels (top row 0, bottom and right exclusive), from
// the stage's rect transform under an overlay canvas as the canvas sizes itself to the
// screen: its rect transform anchored at the bottom left corner, centred on the screen and
// of its size (this process has no screen for the canvas to read).
struct PixelRect
{
    float left, top, right, bottom;
    bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

PixelRect ScoreTextRect()
{
    GameObject* canvas = CreateGameObject("Canvas", "RectTransform", nullptr);
    GameObject* text = CreateGameObject("Score", "RectTransform", nullptr);
    auto& canvasRect = static_cast<UI::RectTransform&>(*canvas->GetTransform());
    auto& textRect = static_cast<UI::RectTransform&>(*text->GetTransform());
    canvasRect.SetAnchorMin(Vector2f(0.0f, 0.0f));
    canvasRect.SetAnchorMax(Vector2f(0.0f, 0.0f));
    canvasRect.SetPivot(Vector2f(0.5f, 0.5f));
    canvasRect.SetSizeDelta(Vector2f(kWidth, kHeight));
    canvasRect.SetAnchoredPosition(Vector2f(kWidth * 0.5f, kHeight * 0.5f));
    textRect.SetParent(&canvasRect, false);
    ConfigureLitStageTextRect(textRect);
    // The canvas draws its local space with its centre at the screen's centre, y up.
    const Vector3f at = textRect.GetLocalPosition();
    const Rectf rect = textRect.GetRect();
    const PixelRect pixels{kWidth * 0.5f + at.x + rect.x, kHeight * 0.5f - (at.y + rect.y + rect.height),
                           kWidth * 0.5f + at.x + rect.x + rect.width, kHeight * 0.5f - (at.y + rect.y)};
    DestroyObjectImmediate(text);
    DestroyObjectImmediate(canvas);
    return pixels;
}

struct Capture
{
    PlayerRun run;
    Picture picture;
};

// The stage written into bundle/Data with or without its lights (and with the built-in font
// damaged), run for `frames` frames with `arguments` added, the last frame captured into
// bundle/name. A relative run starts the player in the bundle's parent folder and names the
// bundle by its folder name alone.
Capture RunStage(const std::filesystem::path& bundle, bool lights, std::vector<std::string> arguments,
                 const std::string& name, bool damagedFont = false, int frames = kFrames, bool relative = false)
{
    std::string error;
    DataBuilderOptions options = LitStageDataBuilderOptions(lights);
    options.damagedFont = damagedFont;
    EXPECT_TRUE(WriteDataFolder((bundle / "Data").c_str(), options, &error)) << error;
    const std::string file = (bundle / name).string();
    arguments.insert(arguments.begin(), {"-bundle", relative ? bundle.filename().string() : bundle.string()});
    arguments.insert(arguments.end(), {"-frames", std::to_string(frames), "-capture", file});
    Capture capture;
    capture.run = RunPlayer(arguments, nullptr, std::string(), std::string(), std::string(),
                            relative ? bundle.parent_path().string() : std::string());
    capture.picture = ReadPicture(file);
    return capture;
}

// The stage with its lights run headless once for every test of the program.
const Capture& LitHeadless()
{
    struct Shared
    {
        TempFolder folder;
        Capture capture;
        Shared() { capture = RunStage(folder.Path(), true, {"-headless"}, "lit.png"); }
    };
    static const Shared shared;
    return shared.capture;
}

class LitStageTest : public PlayerProgramTest
{
protected:
    Capture RunStage(bool lights, std::vector<std::string> arguments, const std::string& name, bool damagedFont = false,
                     int frames = kFrames, bool relative = false)
    {
        return ::RunStage(m_Bundle, lights, std::move(arguments), name, damagedFont, frames, relative);
    }

    // The captured pixel where the world point lands (the test fails when it is off screen).
    Pixel At(const Picture& picture, const Vector3f& world) const
    {
        int x = 0, y = 0;
        EXPECT_TRUE(m_Eye.Project(world, x, y))
            << world.x << "," << world.y << "," << world.z << " at " << x << "," << y;
        if (x < 0 || y < 0 || x >= picture.width || y >= picture.height)
            return Pixel{-1, -1, -1};
        const uint8_t* p = picture.At(x, y);
        return Pixel{p[0], p[1], p[2]};
    }

    // Expects a frame of the screen's size drawn without an error reported.
    static void ExpectDrawn(const Capture& capture)
    {
        ASSERT_EQ(capture.run.exitStatus, 0) << capture.run.output;
        EXPECT_FALSE(ReportsAnError(capture.run.output)) << capture.run.output;
        ASSERT_EQ(capture.picture.width, kWidth);
        ASSERT_EQ(capture.picture.height, kHeight);
    }

    StageEye m_Eye;
};

// The score text's white glyphs: nothing else in the stage comes this near white (the fog's
// colour, the brightest, is 168 away).
bool IsGlyph(const uint8_t* p)
{
    return Distance(Pixel{p[0], p[1], p[2]}, kLitStageTextColor) <= 120;
}

// Whether the pixel shows the cube: orange, far more red than green and blue (the sky's
// horizon band is too, but lies above the cube on screen).
bool IsCube(const uint8_t* p)
{
    return p[0] > p[1] + 30 && p[0] > p[2] + 60;
}

// Whether the ray from the point towards the sun passes through the cube (slab test).
bool InCubeShadow(const Vector3f& point)
{
    const Vector3f toSun = Normalize(kLitStageToSun);
    float near = 0.0f, far = 1e9f;
    for (int axis = 0; axis < 3; ++axis) {
        const float low = kLitStageCubeCentre[axis] - kLitStageCubeHalf,
                    high = kLitStageCubeCentre[axis] + kLitStageCubeHalf;
        if (std::fabs(toSun[axis]) < 1e-6f) {
            if (point[axis] < low || point[axis] > high)
                return false;
            continue;
        }
        float t0 = (low - point[axis]) / toSun[axis], t1 = (high - point[axis]) / toSun[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
    }
    return near <= far;
}

// Ground points: in the cube's shadow (the cube's centre cast down to the ground, past its
// -x side) and beside it, in front of the cube; both seen by the camera.
const Vector3f kShadowedGround = kLitStageCubeCentre -
                                 Normalize(kLitStageToSun) * (kLitStageCubeCentre.y / Normalize(kLitStageToSun).y) +
                                 Vector3f(-0.5f, 0.0f, 0.0f);
const Vector3f kBesideGround(-2.0f, 0.0f, -2.0f);

// Face centres of the cube as it stands: the top (facing the light), the -x side (facing away).
const Vector3f kTopFace = kLitStageCubeCentre + Vector3f(0.0f, kLitStageCubeHalf, 0.0f);
const Vector3f kAwayFace = kLitStageCubeCentre + Vector3f(-kLitStageCubeHalf, 0.0f, 0.0f);

TEST_F(LitStageTest, TheFrameShowsTheLitCubeTheFoggedGroundAndTheSkyTheSameOnEveryRun)
{
    const Capture& first = LitHeadless();
    ExpectDrawn(first);
    const Picture& picture = first.picture;

    // The cube's face toward the sun is lit by it; the face away has the ambient light only.
    const Pixel top = At(picture, kTopFace);
    const Pixel away = At(picture, kAwayFace);
    EXPECT_GT(top.Sum(), away.Sum() + 150) << "top " << top.Sum() << ", away " << away.Sum();
    EXPECT_GT(away.Sum(), 30) << "the ambient light reaches the face away from the sun";
    // Both in the cube's own colour: more red than blue.
    EXPECT_GT(top.r, top.b + 60);

    // The ground inside the cube's shadow is darker than beside it, with intermediate values
    // across the soft edge between them.
    ASSERT_TRUE(InCubeShadow(kShadowedGround));
    ASSERT_FALSE(InCubeShadow(kBesideGround));
    const int shadowed = At(picture, kShadowedGround).Sum(), beside = At(picture, kBesideGround).Sum();
    EXPECT_LT(shadowed, beside - 150) << "shadowed " << shadowed << ", beside " << beside;
    int between = 0;
    for (int i = 0; i <= 200; ++i) {
        const float t = static_cast<float>(i) / 200.0f;
        const int value = At(picture, kShadowedGround + (kBesideGround - kShadowedGround) * t).Sum();
        between += value > shadowed + 40 && value < beside - 40 ? 1 : 0;
    }
    EXPECT_GE(between, 2) << "no penumbra between the shadow and the lit ground";

    // The near ground is its own green; the ground past the fog's end is the fog's colour,
    // the ground between nearer the fog than the near ground.
    const Pixel nearGround = At(picture, Vector3f(-1.5f, 0.0f, -4.0f));
    const Pixel midGround = At(picture, Vector3f(0.0f, 0.0f, 22.0f));
    const Pixel farGround = At(picture, Vector3f(0.0f, 0.0f, 45.0f));
    EXPECT_GT(nearGround.g, nearGround.r + 40) << "green ground";
    EXPECT_LE(Distance(farGround, kLitStageFogColor), 9);
    EXPECT_LT(Distance(midGround, kLitStageFogColor), Distance(nearGround, kLitStageFogColor) - 60);

    // The sky above the horizon in the sky's colour for each direction, fog-free (the camera
    // looks down: the top of the screen is about 10 degrees above the horizon).
    for (const float height : {0.04f, 0.09f, 0.14f}) {
        SCOPED_TRACE(height);
        const Vector3f direction = Normalize(Vector3f(0.375f, height, 1.0f));
        const Pixel sky = At(picture, kLitStageEye + direction * 60.0f);
        EXPECT_LE(Distance(sky, LitStageSkyColor(direction)), 9);
    }

    // The particles' colour covers pixels inside the screen box of the sphere they can reach
    // and none outside it.
    int boxLeft = kWidth, boxRight = -1, boxTop = kHeight, boxBottom = -1;
    const float reach =
        kLitStageEmitterRadius + kLitStageParticleSpeed * kLitStageParticleLifetime + kLitStageParticleSize;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3f offset((corner & 1) ? reach : -reach, (corner & 2) ? reach : -reach,
                              (corner & 4) ? reach : -reach);
        // A corner may land past the screen's edge: the box is clipped by the loop below.
        int x = 0, y = 0;
        m_Eye.Project(kLitStageEmitter + offset, x, y);
        boxLeft = std::min(boxLeft, x), boxRight = std::max(boxRight, x), boxTop = std::min(boxTop, y),
        boxBottom = std::max(boxBottom, y);
    }
    int inside = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* p = picture.At(x, y);
            if (Distance(Pixel{p[0], p[1], p[2]}, kLitStageParticleColor) > 12)
                continue;
            (x >= boxLeft && x <= boxRight && y >= boxTop && y <= boxBottom ? inside : outside) += 1;
        }
    }
    EXPECT_GT(inside, (boxRight - boxLeft) * (boxBottom - boxTop) / 20) << "particles' pixels inside their box";
    EXPECT_EQ(outside, 0) << "particles' pixels outside their box";

    // The score text's glyphs light pixels inside its rectangle, across most of its width
    // (the string is centred and nearly fills it), and none outside it; their strokes, not
    // their whole quads (drawn over the font's glyph texture).
    const PixelRect text = ScoreTextRect();
    int glyphsInside = 0, glyphsOutside = 0, leftmost = kWidth, rightmost = -1;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (!IsGlyph(picture.At(x, y)))
                continue;
            if (!text.Holds(x, y)) {
                ++glyphsOutside;
                continue;
            }
            ++glyphsInside;
            leftmost = std::min(leftmost, x), rightmost = std::max(rightmost, x);
        }
    }
    EXPECT_GT(glyphsInside, 200) << "the text's glyphs inside " << text.left << "," << text.top << " - " << text.right
                                 << "," << text.bottom;
    EXPECT_GT(rightmost - leftmost, (text.right - text.left) * 0.6f) << leftmost << " to " << rightmost;
    EXPECT_LT(glyphsInside, (text.right - text.left) * (text.bottom - text.top) / 5);
    EXPECT_EQ(glyphsOutside, 0) << "glyph pixels outside the text's rectangle";

    // The second run names its bundle relative to the working directory: the built-in
    // resources and the GI folder are found as with the absolute folder.
    const Capture second = RunStage(true, {"-headless"}, "second.png", false, kFrames, true);
    ExpectDrawn(second);
    EXPECT_EQ(second.run.output.find("could not be loaded"), std::string::npos) << second.run.output;
    EXPECT_EQ(second.run.output.find("outside the game's data"), std::string::npos) << second.run.output;
    EXPECT_EQ(first.picture.Hash(), second.picture.Hash()) << "a relative bundle folder changes the frame";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const Capture window = RunStage(true, {"-window"}, "window.png");
    unsetenv("SDL_VIDEODRIVER");
    ExpectDrawn(window);
    EXPECT_EQ(first.picture.Hash(), window.picture.Hash()) << "the window's frame differs from the headless one";
}

TEST_F(LitStageTest, ADamagedFontIsReportedAndTheFirstFrameDrawsWithoutTheTextWithTheCubeStandingStill)
{
    const Capture& last = LitHeadless();
    ExpectDrawn(last);
    // An empty font configuration: the damaged font finds none of its families on the system
    // (whichever fonts the machine has), so no face draws its glyphs.
    const std::string fonts = (m_Bundle / "fonts.conf").string();
    std::ofstream(fonts) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    setenv("FONTCONFIG_FILE", fonts.c_str(), 1);
    const Capture first = RunStage(true, {"-headless"}, "damaged.png", true, 1);
    unsetenv("FONTCONFIG_FILE");
    ASSERT_EQ(first.run.exitStatus, 0) << first.run.output;
    EXPECT_NE(first.run.output.find("Failed to load font from memory"), std::string::npos) << first.run.output;
    ASSERT_EQ(first.picture.width, kWidth);
    ASSERT_EQ(first.picture.height, kHeight);
    int glyphs = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            glyphs += IsGlyph(first.picture.At(x, y)) ? 1 : 0;
    EXPECT_EQ(glyphs, 0) << "glyph pixels drawn with the damaged font";

    // The Animator without a controller moves nothing: the cube's silhouette of the first
    // frame is that of the last inside the cube's screen box (its corners projected, a few
    // pixels added), the particles, there only later, left out: the same pixels but for
    // some along its edges (the view recreates its surface with the quality level's
    // multisampling after the first frame), the same area and centre.
    struct
    {
        int left = kWidth, top = kHeight, right = -1, bottom = -1;
    } box;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3f offset((corner & 1) ? kLitStageCubeHalf : -kLitStageCubeHalf,
                              (corner & 2) ? kLitStageCubeHalf : -kLitStageCubeHalf,
                              (corner & 4) ? kLitStageCubeHalf : -kLitStageCubeHalf);
        int x = 0, y = 0;
        ASSERT_TRUE(m_Eye.Project(kLitStageCubeCentre + offset, x, y));
        box.left = std::min(box.left, x - 4), box.right = std::max(box.right, x + 4);
        box.top = std::min(box.top, y - 4), box.bottom = std::max(box.bottom, y + 4);
    }
    int cube = 0, cubeAfter = 0, differ = 0, boxPixels = 0;
    double beforeX = 0.0, beforeY = 0.0, afterX = 0.0, afterY = 0.0;
    for (int y = std::max(box.top, 0); y <= std::min(box.bottom, kHeight - 1); ++y) {
        for (int x = std::max(box.left, 0); x <= std::min(box.right, kWidth - 1); ++x) {
            const uint8_t* before = first.picture.At(x, y);
            const uint8_t* after = last.picture.At(x, y);
            if (Distance(Pixel{after[0], after[1], after[2]}, kLitStageParticleColor) <= 12)
                continue;
            ++boxPixels;
            if (IsCube(before))
                ++cube, beforeX += x, beforeY += y;
            if (IsCube(after))
                ++cubeAfter, afterX += x, afterY += y;
            differ += IsCube(before) != IsCube(after) ? 1 : 0;
        }
    }
    EXPECT_GT(cube, boxPixels / 2) << "the cube fills most of its box";
    ASSERT_GT(cubeAfter, 0);
    EXPECT_LE(differ, cube / 200) << "the cube's silhouette changed between the first frame and the last";
    EXPECT_NEAR(cubeAfter, cube, cube / 200);
    EXPECT_NEAR(beforeX / cube, afterX / cubeAfter, 0.5);
    EXPECT_NEAR(beforeY / cube, afterY / cubeAfter, 0.5);
}

TEST_F(LitStageTest, WithoutItsLightsTheCubeHasTheProbesLightOnlyAndNoShadow)
{
    const Capture& lit = LitHeadless();
    ExpectDrawn(lit);
    const Capture dark = RunStage(false, {"-headless"}, "dark.png");
    ExpectDrawn(dark);
    const Pixel top = At(dark.picture, kTopFace);
    const Pixel away = At(dark.picture, kAwayFace);
    // The probes' warm light from above: the top redder than the side, green and blue alike.
    EXPECT_GT(top.r, away.r + 15) << "top " << top.r << ", side " << away.r;
    EXPECT_NEAR(top.g, away.g, 3);
    EXPECT_NEAR(top.b, away.b, 3);
    EXPECT_GT(away.Sum(), 30) << "the probes' grey reaches every face";
    EXPECT_LT(top.Sum(), At(lit.picture, kTopFace).Sum() - 150) << "no sun on the top";
    // No shadow: the ground where it lay is as bright as beside it.
    EXPECT_NEAR(At(dark.picture, kShadowedGround).Sum(), At(dark.picture, kBesideGround).Sum(), 8);
    // The -x side faces away from the sun and the point light: the same with and without them.
    EXPECT_NEAR(away.Sum(), At(lit.picture, kAwayFace).Sum(), 6);
}

} // namespace
