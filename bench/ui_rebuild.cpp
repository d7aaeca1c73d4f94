// A menu-sized canvas rebuilt every frame: 200 widgets under an overlay canvas (100 sliced
// images of a 32 x 32 sprite with 8-pixel borders, 100 texts of 12 characters) whose colours
// and widths change every frame; the frame sets them and runs the canvas update registry's
// passes (the will-render step), where each graphic meshes itself (the nine slices, the
// text's glyph quads) and hands the mesh to its canvas renderer. The baseline is a
// hand-written loop that sets the same widths and builds the same quads (the same slice
// stops and uvs, one quad per glyph at its advance) into a vertex helper and hands them to
// the same canvas renderers. Both run interleaved per iteration. Goal: at most 2x.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/text-and-ui/canvas/Canvas.h"
#include "Runtime/text-and-ui/canvas/CanvasRenderer.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Scripting/UI/core/CanvasUpdateRegistry.h"
#include "Scripting/UI/graphics/Image.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/UI/graphics/VertexHelper.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"
#include "Scripting/VorlaEngine/ui/CanvasRenderer.h"
#include "bench/Interleaved.h"
#include "bench/ManagedBench.h"

namespace {

using namespace VorlaEngine;
using namespace VorlaEngine::UI;

constexpr int kImages = 100;
constexpr int kTexts = 100;
constexpr float kBorder = 8.0f;
constexpr float kHeight = 40.0f;
constexpr float kGlyph = 10.0f;
const char kShown[] = "Score 012345"; // 12 characters

Ref<RectTransform> RectOf(::GameObject* object)
{
    return TarnicCast<RectTransform>(static_cast<TarnicObject*>(GetManagedWrapper(object->GetTransform())));
}

template <class T> Ref<T> AddScript(::GameObject* object)
{
    EngineString error;
    auto* behaviour = static_cast<::ScriptBehaviour*>(AddComponent(*object, 114, T::StaticClass(), &error));
    return TarnicCast<T>(static_cast<TarnicObject*>(behaviour->GetInstance()));
}

// Widget i's width in frame f: 120 to 160, changing every frame.
float WidthOf(int i, uint32_t f)
{
    return 120.0f + static_cast<float>((i * 7 + f * 3) % 41);
}

Color ColorOf(int i, uint32_t f)
{
    return Color(static_cast<float>((i + f) % 256) / 255.0f, static_cast<float>((i * 3 + f * 7) % 256) / 255.0f,
                 static_cast<float>((f * 13) % 256) / 255.0f, 1.0f);
}

void AddQuad(VertexHelper& helper, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
             Color32 color)
{
    const int32_t start = helper.get_vertexCount();
    helper.AddVert(Vector3(x0, y0, 0.0f), color, Vector2(u0, v0));
    helper.AddVert(Vector3(x0, y1, 0.0f), color, Vector2(u0, v1));
    helper.AddVert(Vector3(x1, y1, 0.0f), color, Vector2(u1, v1));
    helper.AddVert(Vector3(x1, y0, 0.0f), color, Vector2(u1, v0));
    helper.AddTriangle(start, start + 1, start + 2);
    helper.AddTriangle(start + 2, start + 3, start);
}

// The nine slices of a w x h rectangle centred on its pivot.
__attribute__((noinline)) void SlicedQuads(VertexHelper& helper, float w, float h, const Vector4& outer,
                                           const Vector4& inner, Color32 color)
{
    const float xs[4] = {-w * 0.5f, -w * 0.5f + kBorder, w * 0.5f - kBorder, w * 0.5f};
    const float ys[4] = {-h * 0.5f, -h * 0.5f + kBorder, h * 0.5f - kBorder, h * 0.5f};
    const float us[4] = {outer.x, inner.x, inner.z, outer.z};
    const float vs[4] = {outer.y, inner.y, inner.w, outer.w};
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            AddQuad(helper, xs[x], ys[y], xs[x + 1], ys[y + 1], us[x], vs[y], us[x + 1], vs[y + 1], color);
}

// One quad per glyph at its advance, the line centred in a w x h rectangle.
__attribute__((noinline)) void TextQuads(VertexHelper& helper, int count, float w, Color32 color)
{
    const float left = -static_cast<float>(count) * kGlyph * 0.5f;
    (void)w;
    for (int c = 0; c < count; ++c) {
        const float x = left + static_cast<float>(c) * kGlyph;
        AddQuad(helper, x, -kGlyph * 0.5f, x + kGlyph, kGlyph * 0.5f, 0.0f, 0.0f, 0.01f, 0.01f, color);
    }
}

void CanvasOfTwoHundredWidgetsAgainstAHandWrittenLoop(benchmark::State& state)
{
    if (!BenchManaged::StartDomain("vorla-bench-ui-rebuild")) {
        state.SkipWithError("the managed domain did not start");
        return;
    }
    ::GameObject* canvasObject = CreateGameObject("Canvas", "RectTransform", nullptr);
    static_cast<::UI::Canvas*>(AddComponent(*canvasObject, ::UI::Canvas::kClassID))
        ->SetRenderMode(::UI::Canvas::kScreenSpaceOverlay);

    // The panel sprite: 32 x 32 texels, 8 on each side, 100 texels a unit.
    Ref<VorlaEngine::Texture2D> texture = TarnicNew<VorlaEngine::Texture2D>(32, 32);
    VorlaEngine::Rect spriteRect(0, 0, 32, 32);
    Vector2 spritePivot(0.5f, 0.5f);
    Vector4 spriteBorder(kBorder, kBorder, kBorder, kBorder);
    Ref<VorlaEngine::Sprite> sprite =
        VorlaEngine::Sprite::INTERNAL_CALL_Create(texture, spriteRect, spritePivot, 100.0f, 0, 1, spriteBorder);
    const Vector4 outer = Sprites::DataUtility::GetOuterUV(sprite);
    const Vector4 inner = Sprites::DataUtility::GetInnerUV(sprite);
    // A font of fixed glyphs: every printable character 10 wide and 10 high.
    auto* nativeFont = static_cast<TextRenderingPrivate::Font*>(
        CreateObjectByClassID(TextRenderingPrivate::Font::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    nativeFont->Reset();
    nativeFont->SetFontSize(10);
    for (int code = 32; code < 127; ++code) {
        CharacterInfo info;
        info.index = static_cast<uint32_t>(code);
        info.vert = Rectf(0.0f, kGlyph, kGlyph, -kGlyph);
        info.uv = Rectf(0.0f, 0.0f, 0.01f, 0.01f);
        info.advance = kGlyph;
        nativeFont->GetCharacterRects().push_back(info);
    }
    nativeFont->RebuildCharacterCache();
    Ref<VorlaEngine::Font> font =
        TarnicCast<VorlaEngine::Font>(static_cast<TarnicObject*>(GetManagedWrapper(nativeFont)));

    std::vector<Ref<Graphic>> graphics;
    std::vector<Ref<RectTransform>> rects;
    std::vector<Ref<VorlaEngine::CanvasRenderer>> renderers;
    for (int i = 0; i < kImages + kTexts; ++i) {
        ::GameObject* object = CreateGameObject(i < kImages ? "Panel" : "Label", "RectTransform", nullptr);
        object->GetTransform()->SetParent(canvasObject->GetTransform(), false);
        AddComponent(*object, ::UI::CanvasRenderer::kClassID);
        Ref<RectTransform> rect = RectOf(object);
        rect->set_sizeDelta(Vector2(WidthOf(i, 0), kHeight));
        rect->set_anchoredPosition(
            Vector2(static_cast<float>(i % 4) * 170.0f - 255.0f, static_cast<float>(i / 4) * 12.0f - 300.0f));
        Ref<Graphic> graphic;
        if (i < kImages) {
            Ref<Image> image = AddScript<Image>(object);
            image->set_sprite(sprite);
            image->set_type(ImageType::Sliced);
            graphic = image;
        } else {
            Ref<Text> text = AddScript<Text>(object);
            text->set_font(font);
            text->set_fontSize(10);
            text->set_alignment(TextAnchor::MiddleCenter);
            text->set_text(tarnic_string_new(kShown));
            graphic = text;
        }
        graphics.push_back(graphic);
        rects.push_back(rect);
        renderers.push_back(graphic->get_canvasRenderer());
    }
    Ref<CanvasUpdateRegistry> registry = CanvasUpdateRegistry::get_instance();
    registry->PerformUpdate();

    Ref<VertexHelper> helper = TarnicNew<VertexHelper>();
    Ref<VorlaEngine::Mesh> mesh = TarnicNew<VorlaEngine::Mesh>();
    uint32_t contenderFrame = 1, baselineFrame = 1;
    const int count = kImages + kTexts;
    BenchInterleaved::Run(
        state, "canvas of 100 sliced images + 100 texts rebuilt vs hand-built quads",
        [&] {
            const uint32_t f = contenderFrame++;
            for (int i = 0; i < count; ++i) {
                graphics[i]->set_color(ColorOf(i, f));
                rects[i]->set_sizeDelta(Vector2(WidthOf(i, f), kHeight));
            }
            registry->PerformUpdate();
        },
        [&] {
            const uint32_t f = baselineFrame++;
            for (int i = 0; i < count; ++i) {
                const float w = WidthOf(i, f);
                rects[i]->set_sizeDelta(Vector2(w, kHeight));
                helper->Clear();
                const Color32 color = Color32::op_Implicit(ColorOf(i, f));
                if (i < kImages)
                    SlicedQuads(*helper, w, kHeight, outer, inner, color);
                else
                    TextQuads(*helper, sizeof(kShown) - 1, w, color);
                helper->FillMesh(mesh);
                renderers[i]->SetMesh(mesh);
            }
        });
    state.SetItemsProcessed(state.iterations() * count * 2);
    // Both sides built the same number of vertices per widget.
    for (int i = 0; i < count; ++i) {
        Ref<System::Collections::Generic::List<UIVertex>> last = graphics[i]->GetLastMesh();
        const int32_t expected = i < kImages ? 9 * 6 : 12 * 6;
        if (!last || last->get_Count() != expected) {
            state.SkipWithError("a widget did not mesh as the hand-written loop does");
            break;
        }
    }
    helper->Dispose();
    DestroyObjectImmediate(canvasObject);
    VorlaEngine::Object::DestroyImmediate(sprite);
    VorlaEngine::Object::DestroyImmediate(texture);
    VorlaEngine::Object::DestroyImmediate(mesh);
    DestroySingleObject(nativeFont);
}
BENCHMARK(CanvasOfTwoHundredWidgetsAgainstAHandWrittenLoop)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace
