#include "Runtime/player/loading/UnloadUnusedAssetsOperation.h"

#include "Runtime/objects/collection/UnusedAssetCollection.h"
#include "Runtime/player/loading/PreloadManager.h"
#include "Runtime/serialization/PersistentManager.h"

UnloadUnusedAssetsOperation::UnloadUnusedAssetsOperation(bool traceManagedReferences)
    : m_TraceManagedReferences(traceManagedReferences)
{
}

UnloadUnusedAssetsOperation* UnloadUnusedAssetsOperation::Start(bool traceManagedReferences)
{
    UnloadUnusedAssetsOperation* operation = new UnloadUnusedAssetsOperation(traceManagedReferences);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void UnloadUnusedAssetsOperation::Perform()
{
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->UnloadUnkeptFiles();
}

bool UnloadUnusedAssetsOperation::IntegrateMainThread(float timeBudgetMs)
{
    (void)timeBudgetMs;
    CollectUnusedAssets(m_TraceManagedReferences);
    SetProgress(1.0f);
    return true;
}
