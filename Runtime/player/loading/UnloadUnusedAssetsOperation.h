// Unloads what nothing uses: on the preload thread the serialized files that are neither
// kept nor hold destroyed objects are closed; on the main thread the unused-asset
// collection deletes the unreferenced objects.
#pragma once

#include "Runtime/player/loading/PreloadManagerOperation.h"

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    explicit UnloadUnusedAssetsOperation(bool traceManagedReferences);

    // A queued operation; the caller owns one reference and releases it.
    static UnloadUnusedAssetsOperation* Start(bool traceManagedReferences);

    void Perform() override;
    bool IntegrateMainThread(float timeBudgetMs) override;

    bool GetTraceManagedReferences() const { return m_TraceManagedReferences; }

private:
    bool m_TraceManagedReferences;
};
