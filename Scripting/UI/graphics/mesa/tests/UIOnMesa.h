// Test helper: UI graphics under an overlay canvas (its origin the screen's centre, one unit
// a pixel) drawn through the player loop on the OpenGL ES device under Mesa with the built-in
// UI shader, and read back as pixels. The graphics draw a white texture of this device.
#pragma once

#include <vector>

#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/testing/MesaLoadedLevelTest.h"
#include "Runtime/text-and-ui/canvas/Canvas.h"
#include "Runtime/text-and-ui/canvas/CanvasRenderer.h"
#include "Runtime/textures/SharedTextureData.h"
#include "Runtime/textures/Texture2D.h"
#include "Scripting/UI/graphics/MaskableGraphic.h"
#include "Scripting/UI/graphics/StencilMaterialCache.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

// A 4 x 4 white texture of the current device that the UI graphics draw with; its instance id.
inline int32_t UseWhiteUITexture()
{
    auto* white = static_cast<::Texture2D*>(
        CreateObjectByClassID(::Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    white->Reset();
    white->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, 0);
    auto* texels = reinterpret_cast<ColorRGBA32*>(white->GetTextureData()->GetData());
    for (int i = 0; i < 16; ++i)
        texels[i] = ColorRGBA32(255, 255, 255, 255);
    white->UploadAsIs();
    VorlaEngine::UI::Graphic::GetStatics().s_WhiteTexture =
        TarnicCast<VorlaEngine::Texture2D>(static_cast<TarnicObject*>(GetManagedWrapper(white)));
    return white->GetInstanceID();
}

// The UI graphics' shared mesh and default material go (they belong to one device and its UI
// shader) and the white texture is forgotten: the graphics make them again when next drawn.
inline void ReleaseUIGraphicsSharedObjects()
{
    VorlaEngine::UI::Graphic::Statics& statics = VorlaEngine::UI::Graphic::GetStatics();
    for (Ref<VorlaEngine::Object> object : {Ref<VorlaEngine::Object>(statics.s_WorkerMesh.Get()),
                                            Ref<VorlaEngine::Object>(statics.s_DefaultMaterial.Get())})
        if (VorlaEngine::Object::op_Implicit(object))
            VorlaEngine::Object::DestroyImmediate(object, true);
    statics.s_WorkerMesh = nullptr;
    statics.s_DefaultMaterial = nullptr;
    statics.s_WhiteTexture = nullptr;
}

class UIOnMesa : public MesaLoadedLevelTest
{
protected:
    void SetUp() override
    {
        MesaLoadedLevelTest::SetUp();
        UseBuiltinShaders({"UI/Default"});
        LoadLevel({}, true);
        ::GameObject* canvas = CreateGameObject("Canvas", "RectTransform", nullptr);
        m_Roots.push_back(canvas->GetInstanceID());
        static_cast<UI::Canvas*>(AddComponent(*canvas, UI::Canvas::kClassID))
            ->SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
        m_Canvas = canvas;
        m_White = UseWhiteUITexture();
    }
    void TearDown() override
    {
        for (auto it = m_Roots.rbegin(); it != m_Roots.rend(); ++it)
            if (::Object* object = ::Object::IDToPointer(*it))
                DestroyObjectImmediate(static_cast<::GameObject*>(object));
        VorlaEngine::UI::StencilMaterialCache::ClearAll();
        Frame(); // the derived materials go at the frame's end
        DestroyLevelManagers();
        // The graphics' shared mesh, default material and white texture belong to this test's
        // device and shader: the next test makes its own.
        ReleaseUIGraphicsSharedObjects();
        if (::Object* white = ::Object::IDToPointer(m_White))
            DestroySingleObject(white);
        MesaLoadedLevelTest::TearDown();
    }

    // A UI object of the size at the parent's centre (the canvas by default).
    ::GameObject* MakeObject(const char* name, float width, float height, ::GameObject* parent = nullptr)
    {
        ::GameObject* object = CreateGameObject(name, "RectTransform", nullptr);
        object->GetTransform()->SetParent((parent != nullptr ? parent : m_Canvas)->GetTransform(), false);
        Rect(object)->set_sizeDelta(VorlaEngine::Vector2(width, height));
        return object;
    }
    static Ref<VorlaEngine::RectTransform> Rect(::GameObject* object)
    {
        return TarnicCast<VorlaEngine::RectTransform>(
            static_cast<TarnicObject*>(GetManagedWrapper(object->GetTransform())));
    }
    template <class T> static Ref<T> AddScript(::GameObject* object)
    {
        EngineString error;
        auto* behaviour = static_cast<::ScriptBehaviour*>(AddComponent(*object, 114, T::StaticClass(), &error));
        return TarnicCast<T>(static_cast<TarnicObject*>(behaviour->GetInstance()));
    }
    // A white graphic (with its canvas renderer) on a new object.
    Ref<VorlaEngine::UI::MaskableGraphic> MakeGraphic(const char* name, float width, float height,
                                                      ::GameObject* parent = nullptr)
    {
        ::GameObject* object = MakeObject(name, width, height, parent);
        AddComponent(*object, UI::CanvasRenderer::kClassID);
        return AddScript<VorlaEngine::UI::MaskableGraphic>(object);
    }
    static ::GameObject* Native(const Ref<VorlaEngine::Component>& component)
    {
        return static_cast<::GameObject*>(component->get_gameObject()->GetNativeObjectPtr());
    }

    // Two player-loop frames over a black screen with a clear stencil; the second's read-back.
    std::vector<uint8_t> DrawFrames()
    {
        std::vector<uint8_t> pixels;
        for (int frame = 0; frame < 2; ++frame) {
            m_Mesa.m_Device->Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, ColorRGBA(0, 0, 0, 1), 1.0f, 0);
            Frame();
            pixels = m_Mesa.ReadAll(m_DisplaySize, m_DisplaySize);
        }
        return pixels;
    }
    ::GameObject* m_Canvas = nullptr;
    int32_t m_White = 0;
    std::vector<int32_t> m_Roots;
};
