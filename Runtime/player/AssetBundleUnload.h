// Unloading a loaded asset bundle.
#pragma once

class AssetBundle;

// Removes the bundle from the asset-bundle manager, unmounts and releases its archive,
// gives back its staged data (a cache entry's use, or the temporary folder) and closes
// its serialized files; with unloadObjects also destroys the objects loaded from them
// and the bundle itself. A bundle already unloaded only reports it.
void UnloadAssetBundle(AssetBundle* bundle, bool unloadObjects);
