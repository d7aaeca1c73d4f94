#include "Scripting/UI/graphics/CanvasGraphicRegistry.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/graphics/Graphic.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace VorlaEngine::UI {

CanvasGraphicRegistry::CanvasGraphicRegistry()
{
    m_Graphics = TarnicNew<System::Collections::Generic::Dictionary<Ref<Canvas>, Ref<GraphicList>>>();
}

CanvasGraphicRegistry::Statics& CanvasGraphicRegistry::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void CanvasGraphicRegistry::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.s_EmptyList = TarnicNew<GraphicList>();
}

Ref<CanvasGraphicRegistry> CanvasGraphicRegistry::get_instance()
{
    Statics& s = GetStatics();
    if (!s.s_Instance)
        s.s_Instance = TarnicNew<CanvasGraphicRegistry>();
    return s.s_Instance;
}

void CanvasGraphicRegistry::RegisterGraphicForCanvas(Ref<Canvas> c, Ref<Graphic> graphic)
{
    if (Object::op_Equality(c, nullptr))
        return;
    Ref<CanvasGraphicRegistry> registry = get_instance();
    Ref<GraphicList> graphics;
    if (registry->m_Graphics->TryGetValue(c, graphics)) {
        graphics->AddUnique(graphic);
        return;
    }
    graphics = TarnicNew<GraphicList>();
    graphics->Add(graphic);
    registry->m_Graphics->Add(c, graphics);
}

void CanvasGraphicRegistry::UnregisterGraphicForCanvas(Ref<Canvas> c, Ref<Graphic> graphic)
{
    if (Object::op_Equality(c, nullptr))
        return;
    Ref<CanvasGraphicRegistry> registry = get_instance();
    Ref<GraphicList> graphics;
    if (!registry->m_Graphics->TryGetValue(c, graphics))
        return;
    graphics->Remove(graphic);
    if (graphics->get_Count() == 0)
        registry->m_Graphics->Remove(c);
}

Ref<CanvasGraphicRegistry::GraphicList> CanvasGraphicRegistry::GetGraphicsForCanvas(Ref<Canvas> canvas)
{
    Ref<GraphicList> graphics;
    if (get_instance()->m_Graphics->TryGetValue(canvas, graphics))
        return graphics;
    return GetStatics().s_EmptyList;
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::CanvasGraphicRegistry;

TARNIC_DEFINE_CLASS(VorlaEngine::UI::CanvasGraphicRegistry, "VorlaEngine.UI", "CanvasGraphicRegistry",
                    [](TarnicClassBuilder& b) {
                        b.Field("m_Graphics", &CanvasGraphicRegistry::m_Graphics, kTarnicFieldPrivate);
                        b.Statics<CanvasGraphicRegistry::Statics>();
                        TARNIC_STATIC_FIELD(b, CanvasGraphicRegistry::Statics, s_Instance, kTarnicFieldPrivate);
                        TARNIC_STATIC_FIELD(b, CanvasGraphicRegistry::Statics, s_EmptyList, kTarnicFieldPrivate);
                        b.StaticConstructor(&CanvasGraphicRegistry::StaticConstructor);
                        TARNIC_METHOD(b, CanvasGraphicRegistry, get_instance);
                        TARNIC_METHOD(b, CanvasGraphicRegistry, RegisterGraphicForCanvas);
                        TARNIC_METHOD(b, CanvasGraphicRegistry, UnregisterGraphicForCanvas);
                        TARNIC_METHOD(b, CanvasGraphicRegistry, GetGraphicsForCanvas);
                    })
