// The sample's sprite art as the data builder draws it (the sample level itself is content,
// Content/scenes/sample.json): the sprite's texture (an image drawn here, loaded from PNG
// data), the sprite, its shader (the shader language with a GLSL ES 3 program) and its
// material, and the game's other sprite art of the same five objects. Every file is written
// by the engine's serialized-file writer.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The camera's clear colour, 8 bits a channel.
struct SampleColor
{
    uint8_t r, g, b, a;
};
const SampleColor kSampleClearColor = {38, 52, 84, 255};
// The sprite's texture: a square of this many texels, drawn one texel per screen pixel by
// the camera's orthographic size for a screen of kSampleScreenHeight pixels.
const int kSampleSpriteTexels = 64;
const float kSampleSpritePixelsPerUnit = 100.0f;
const int kSampleScreenHeight = 1334;
const float kSampleOrthographicSize = 6.67f; // kSampleScreenHeight / 2 / kSampleSpritePixelsPerUnit
// The sprite texture's colours: a frame two texels wide around the fill.
const SampleColor kSampleSpriteFill = {244, 170, 46, 255};
const SampleColor kSampleSpriteFrame = {250, 236, 200, 255};

// The sprite shader's name and its GLSL ES 3 program (both stages, VERTEX and FRAGMENT).
extern const char kSampleSpriteShaderName[];
extern const char kSampleSpriteProgram[];
// The sprite image, RGBA rows bottom first: the fill inside a frame two texels wide.
std::vector<uint8_t> DrawSampleSpriteImage();
// Where sprite object `index` stands in the world (x, y, z): the first at the origin, the
// others on a grid of 40 columns around it.
void GetSampleSpritePosition(int index, float position[3]);

class Object;
// A registered object of the class, reset; null when the class has no code here.
Object* CreateSampleObject(int32_t classID);

class Sprite;
class Material;
class Shader;
class SerializedFileWriter;
// The objects of the sample's shared-assets file, with their local ids (1 the preload data,
// then the texture, the sprite, the shader and the material), destroyed with it.
struct SampleSharedAssets
{
    std::vector<std::pair<int64_t, Object*>> objects;
    Sprite* sprite = nullptr;
    Material* material = nullptr;
    Shader* shader = nullptr;
    bool fade = false;     // the fading sprite shader instead of the sample's
    bool ring = false;     // the explosion ring's shader instead
    bool fill = false;     // the fill tint's shader instead
    int gameShader = 0;    // one of the HUD's gauge shaders instead (SpriteArt::gameShader)
    bool flatMesh = false; // mesh art (SceneryArt.h): its own objects and shader
    bool ringMesh = false; // mesh art of the ring shape
    bool sky = false;      // sky art (SceneryArt.h): a skybox shader and material
    ~SampleSharedAssets();
};
bool MakeSampleSharedAssets(SampleSharedAssets& assets, std::string* error);
// A sprite of a square RGBA image (rows bottom first), in the same five objects. With fade
// its shader scales the alpha by 1 - the float property "_VorlaFade" (a property fader's).
struct SpriteArt
{
    std::vector<uint8_t> pixels;
    int texels = 0;
    float pixelsPerUnit = 100.0f;
    // The sprite's nine-slice border in texels: left, bottom, right, top.
    float border[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::string name;
    bool fade = false;
    // The explosion ring's shader ("Vorla/Ring": "_VorlaRingParams" x inner fraction, y
    // radius, z colour switch; "_Color" its tint) in place of the sprite's.
    bool ring = false;
    // The fill tint's shader ("Vorla/Fill Sprite": the alpha scaled by 1 - "_VorlaFill", so
    // 1 hides it and 0 shows it; "_Color" its tint) in place of the sprite's.
    bool fill = false;
    // One of the HUD's gauge shaders in place of the sprite's (0: none), by FindGameSpriteShader:
    // "gauge" ("Vorla/Gauge Bar": only the part of the sprite left of "_VorlaValue" (0-1) is
    // drawn, tinted by "_Color"), "glow" ("Vorla/Gauge Glow": the texture scrolled up by
    // "_VorlaScroll", its alpha scaled by "_VorlaGlow") and "meter" ("Vorla/Meter": the span
    // "_VorlaRange".x to .y of a bar that is x + y wide is drawn, bright up to "_VorlaFill" (0-1)
    // and dim beyond, tinted by "_VorlaTint"); "title-ring" ("Vorla/Title Ring": the quad scaled
    // by "_VorlaGlow", the texture's alpha fading as it swells); "craft-glow" ("Vorla/Craft Glow":
    // a soft disc swelling once per "_VorlaPhase" cycle, tinted by "_Color") and "screen-pulse"
    // ("Vorla/Screen Pulse": the picture "_VorlaScreenTex" at the quad's screen place, shown by
    // "_VorlaStrength").
    int gameShader = 0;
};
// The number of a game sprite shader by its content name, 0 when there is none of that name.
int FindGameSpriteShader(const std::string& name);
// The game sprite shaders' keys as a list for messages: "\"gauge\", \"glow\" ... or \"last\"".
std::string GameSpriteShaderKeys();
bool MakeSpriteArtAssets(SampleSharedAssets& assets, const SpriteArt& art, std::string* error);
// Adds one of them to a writer (the shader with its compiled programs).
bool AddSampleSharedAsset(SerializedFileWriter& writer, int64_t localID, Object& object,
                          const SampleSharedAssets& assets);

// Local ids of the sprite and its material in the sample's shared-assets file.
const int64_t kSampleSpriteLocalID = 3;
const int64_t kSampleMaterialLocalID = 5;
