#include "Runtime/text-and-ui/text/TextRenderingModule.h"

#include <new>

#include "Runtime/GfxDevice/GfxDeviceEvents.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/callbacks/GlobalCallbacks.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/text-and-ui/text/ITextRendering.h"
#include "Runtime/text-and-ui/text/TextMeshGenerator.h"

namespace {

class TextRenderingModule final : public TextRendering::ITextRendering
{
public:
    TextMeshGenerator* GetTextMeshGenerator(const TextMeshRequest& request) override
    {
        return TextMeshGenerator::Get(request);
    }
    Vector2f GetCursorPosition(const TextMeshGenerator& generator, const Rectf& rect, int32_t index) override
    {
        return TextMeshGenerator::GetCursorPosition(generator, rect, index);
    }
    int32_t GetCursorIndex(const TextMeshGenerator& generator, const Rectf& rect, const Vector2f& position) override
    {
        return TextMeshGenerator::GetCursorIndexAtPosition(generator, rect, position);
    }
    void FlushTextMeshGenerators() override { TextMeshGenerator::ClearAll(); }
    int32_t GetNumCharactersThatFitWithinWidth(TextRenderingPrivate::Font& font, const uint16_t* text, int32_t length,
                                               int32_t size, int32_t style, float width) override
    {
        return TextRenderingPrivate::Font::GetNumCharactersThatFitWithinWidth(font, text, length, size, style, width);
    }
};

TextRenderingModule* s_Module = nullptr;

void DoNothing() {}

void InitializeTextRenderingModule()
{
    if (s_Module != nullptr)
        return;
    void* memory = VORLA_MALLOC_ALIGNED(kMemLabelFont, sizeof(TextRenderingModule), 16);
    s_Module = new (memory) TextRenderingModule();
    SetTextRenderingInterface(s_Module);
    GetPlayerLoopCallbacks().text = &TextMeshGenerator::EvictUnused;
    GetEngineCallbacks().onSceneLoadFinished.Register(&TextMeshGenerator::ClearAll);
    GfxDeviceEvents::FontTextureReset().Register(&TextRenderingPrivate::Font::ResetAllFontTextures);
    GfxDeviceEvents::TextMeshFlush().Register(&TextMeshGenerator::ClearAll);
    SetInvalidateTextMeshesFunction(&TextMeshGenerator::ClearAll);
}

void CleanupTextRenderingModule()
{
    if (s_Module == nullptr)
        return;
    // Hooks come off first so that nothing reaches the cache after it is emptied.
    SetTextRenderingInterface(nullptr);
    GetPlayerLoopCallbacks().text = nullptr;
    GetEngineCallbacks().onSceneLoadFinished.Unregister(&TextMeshGenerator::ClearAll);
    GfxDeviceEvents::FontTextureReset().Unregister(&TextRenderingPrivate::Font::ResetAllFontTextures);
    GfxDeviceEvents::TextMeshFlush().Unregister(&TextMeshGenerator::ClearAll);
    SetInvalidateTextMeshesFunction(nullptr);
    s_Module->~TextRenderingModule();
    VORLA_FREE(kMemLabelFont, s_Module);
    s_Module = nullptr;
    TextMeshGenerator::ClearAll();
}

} // namespace

void RegisterTextRenderingModule(GlobalCallbacks& block)
{
    block.unused.Register(&DoNothing);
    block.onModulesInitialize.Register(&InitializeTextRenderingModule);
    block.onModulesCleanup.Register(&CleanupTextRenderingModule);
}
