#include "Runtime/meshes/MeshFilter.h"

#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/serialization/transfer/PPtrTransfer.h"

VORLA_IMPLEMENT_OBJECT_CLASS(MeshFilter)
VORLA_REGISTER_ENGINE_CLASS(MeshFilter, &MeshFilter::InitializeClass, nullptr, nullptr);

namespace {

MeshRenderer* FindMeshRenderer(const Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    return static_cast<MeshRenderer*>(gameObject->FindComponentExact(MeshRenderer::kClassID));
}

void OnDidAddComponent(Object* receiver, int, MessagePayload*)
{
    static_cast<MeshFilter*>(receiver)->AssignMeshToRenderer();
}

} // namespace

MeshFilter::MeshFilter(MemoryLabel label, CreationMode mode) : Component(label, mode), m_Mesh(0) {}

void MeshFilter::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnDidAddComponent, &OnDidAddComponent, kOnDidAddComponent.parameterClassID);
}

template <class TransferFunction> void MeshFilter::TransferFields(TransferFunction& transfer)
{
    Component::TransferFields(transfer);
    MeshReference mesh{m_Mesh};
    transfer.Transfer(mesh, "m_Mesh", 0x800);
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(MeshFilter)

void MeshFilter::AwakeAfterLoad(int mode)
{
    Component::AwakeAfterLoad(mode);
    AssignMeshToRenderer();
}

void MeshFilter::SetSharedMesh(int32_t meshID)
{
    m_Mesh = meshID;
    if (MeshRenderer* renderer = FindMeshRenderer(*this))
        renderer->SetSharedMesh(meshID);
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Object* object = PPtrToObject(m_Mesh);
    Mesh* shared = object != nullptr && IsDerivedFrom(object, Mesh::kClassID) ? static_cast<Mesh*>(object) : nullptr;
    Mesh* copy = Mesh::CopyForOwner(shared, *this);
    if (copy != nullptr && copy->GetInstanceID() != m_Mesh)
        SetSharedMesh(copy->GetInstanceID());
    return copy;
}

void MeshFilter::SetInstantiatedMesh(Mesh* mesh)
{
    SetSharedMesh(mesh != nullptr ? mesh->GetInstanceID() : 0);
}

void MeshFilter::AssignMeshToRenderer()
{
    MeshRenderer* renderer = FindMeshRenderer(*this);
    if (renderer != nullptr && renderer->GetSharedMesh() != m_Mesh)
        renderer->SetSharedMesh(m_Mesh);
}
