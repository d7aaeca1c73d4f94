// The lit stage as the data builder writes it ("-lit-stage"): "level0" holds a perspective
// camera cleared by a gradient skybox, linear fog (the render settings), a ground plane and a
// cube lit by a directional light with soft screen-space shadows and by a point light, and
// the lightmap settings naming the light probe group, a particle emitter, an Animator on the
// cube without a controller (it plays nothing: the cube stands still) and an overlay canvas
// with a UI text in the built-in font; "sharedassets0.assets" holds the
// meshes, the lit and sky shaders (the shader language with GLSL ES 3 programs), their
// materials and the probes, which light the cube (the ground takes the flat ambient light). Every file is written by
// the engine's serialized-file writer. The values here are the scene's: tests project them with the same camera to find
// where each part lands on screen.
#pragma once

#include <string>

#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Vector3.h"

class Camera;
class Object;
namespace UI {
class RectTransform;
}

struct LitStageOptions
{
    // Off: no directional and no point light (ambient and probes alone, no shadow).
    bool lights = true;
};

// The camera: at kLitStageEye looking at kLitStageLookAt, this field of view and clip range.
const Vector3f kLitStageEye(-3.0f, 4.0f, -8.0f);
const Vector3f kLitStageLookAt(0.0f, 1.0f, 0.0f);
constexpr float kLitStageFieldOfView = 60.0f;
constexpr float kLitStageNear = 0.3f;
constexpr float kLitStageFar = 80.0f;
// The cube: centre and half its side; it stands on the ground (y = 0).
const Vector3f kLitStageCubeCentre(0.0f, 1.0f, 0.0f);
constexpr float kLitStageCubeHalf = 1.0f;
// The ground: a square of this half side around the origin at y = 0.
constexpr float kLitStageGroundHalf = 60.0f;
// Towards the directional light (the light shines the other way).
const Vector3f kLitStageToSun(0.8f, 0.6f, -0.3f);
// The point light, its range and colour.
const Vector3f kLitStagePointLight(2.5f, 2.0f, -2.5f);
constexpr float kLitStagePointRange = 6.0f;
// Surface colours (the lit shader's _Color), the sun's colour and the flat ambient colour.
const ColorRGBA kLitStageCubeColor(0.9f, 0.55f, 0.2f, 1.0f);
const ColorRGBA kLitStageGroundColor(0.3f, 0.55f, 0.25f, 1.0f);
const ColorRGBA kLitStageSunColor(1.0f, 0.95f, 0.85f, 1.0f);
const ColorRGBA kLitStagePointColor(0.6f, 0.7f, 1.0f, 1.0f);
const ColorRGBA kLitStageAmbient(0.22f, 0.22f, 0.26f, 1.0f);
// The light probe group's coefficients (one cell around the stage, lighting the cube): a
// grey constant term and warm light from above (the +y term of the red channel).
constexpr float kLitStageProbeGrey = 0.3f;
constexpr float kLitStageProbeWarmFromAbove = 0.3f;
// Linear fog from kLitStageFogStart to kLitStageFogEnd (distance from the eye).
const ColorRGBA kLitStageFogColor(0.78f, 0.72f, 0.84f, 1.0f);
constexpr float kLitStageFogStart = 12.0f;
constexpr float kLitStageFogEnd = 45.0f;
// The particle system: billboards of this colour (an unlit vertex-colour shader) and size,
// born inside a sphere of kLitStageEmitterRadius around the emitter (over the ground right
// of the cube and in front of it), drifting outwards: none goes further than
// kLitStageEmitterRadius + speed x lifetime.
const Vector3f kLitStageEmitter(0.7f, 0.75f, -2.7f);
constexpr float kLitStageEmitterRadius = 0.25f;
constexpr float kLitStageParticleSize = 0.3f;
constexpr float kLitStageParticleSpeed = 0.2f;
constexpr float kLitStageParticleLifetime = 2.0f;
constexpr float kLitStageParticleRate = 30.0f;
const ColorRGBA kLitStageParticleColor(0.3f, 1.0f, 1.0f, 1.0f);
// The sky: the horizon's colour rising to the zenith's (by the view direction's height),
// the fog's colour below it (past the ground's far edge).
const ColorRGBA kLitStageSkyHorizon(0.85f, 0.7f, 0.55f, 1.0f);
const ColorRGBA kLitStageSkyZenith(0.15f, 0.3f, 0.7f, 1.0f);
const ColorRGBA kLitStageSkyBelow = kLitStageFogColor;

// The sky's colour in the view direction (normalised inside), as the sky shader draws it.
ColorRGBA LitStageSkyColor(const Vector3f& direction);
// The UI text on the overlay canvas: this string in white at this size in the built-in font,
// centred in its rectangle, which is anchored to the middle of the screen's top edge, its
// centre kLitStageTextBelowTop pixels below it; the rectangle is the UI text's own layout box
// (the text does not take its size from its rect transform).
constexpr char kLitStageText[] = "SCORE 012345";
constexpr int kLitStageTextFontSize = 18;
constexpr float kLitStageTextWidth = 160.0f;
constexpr float kLitStageTextHeight = 30.0f;
constexpr float kLitStageTextBelowTop = 90.0f;
const ColorRGBA kLitStageTextColor(1.0f, 1.0f, 1.0f, 1.0f);

// Sets the text's rect transform as the stage has it (anchors, pivot, position, size).
void ConfigureLitStageTextRect(UI::RectTransform& rect);
// Sets the camera as the stage has it (transform, projection, skybox clear).
void ConfigureLitStageCamera(Camera& camera);

// Writes "sharedassets0.assets" and "level0" of the stage into the Data folder. False with
// the reason.
bool WriteLitStage(const std::string& dataFolder, const LitStageOptions& options, std::string* error);
// The stage's settings on a global manager before it is written: shadows in the build
// and quality settings, the screen-space shadows shader and cascades in the graphics
// settings (shaderStandIn: the instance id standing for "Hidden/Internal-ScreenSpaceShadows").
void ConfigureLitStageManager(Object& manager, int32_t shaderStandIn);
