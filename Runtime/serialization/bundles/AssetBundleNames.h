// How asset bundles are named: the folder and "archive:/" path a bundle's files mount
// under, and the name messages show.
#pragma once

#include "Runtime/foundation/strings/EngineString.h"

// The folder a bundle's files mount under, from its first node's name: "CustomAssetBundle"
// and "CAB" names followed by "/", "BuildPlayer" names their last component without
// extension followed by "/", any other name "".
EngineString GetBundleFileFolder(const char* firstNodeName);
// "archive:/" followed by the mount folder.
EngineString GetBundleMountPath(const char* firstNodeName);
// A bundle name as messages show it: a URL without its user information, query and
// fragment, so that credentials and tokens never reach the log.
EngineString GetAssetBundleDisplayName(const char* name);
