// Where the GI data files of a system or probe set are and how they are opened: one file
// per hash and kind, "<first two hex digits>/<32 hex digits>.<extension>" below the scene's
// GI folder, or below "Lightmaps" two levels up when the folder is an "archive:/" one.
#pragma once

#include <cstdint>

#include "Runtime/foundation/strings/EngineString.h"

class File;
struct Hash128;

// Bit 0 of the flags of OpenGIFile: a missing file is not reported.
enum GIFileOpenFlags : int32_t
{
    kGIFileOpenSilent = 1,
};

EngineString GetGIFileRelativePath(const Hash128& hash, const char* extension);

// Opens folder/relativePath for reading. The joined path is normalised first; a path with
// a ".." component, or one that is neither in the game's data folder nor an "archive:/"
// path, is refused as a failed open. Reports "Failed opening GI file: '%s'.\n" with the
// relative path unless flags bit 0 is set.
bool OpenGIFile(File& file, const char* folder, const char* relativePath, int32_t flags);

// The joined, normalised path OpenGIFile would open (empty when refused).
EngineString ResolveGIFilePath(const char* folder, const char* relativePath);

// The solver-type name in GI file extensions: -1 and 5 "neo", 0 "ref", 1 "sse", others "nil".
const char* GetSolverTypeName(int32_t index);

// The GI folder of a scene: the scene path's folder, "GI", then the scene's file name
// without extension. False (folder empty) when the normalised folder has a ".." component
// or lies outside the game's data folder and is not an "archive:/" folder.
bool MakeSceneGIFolder(const char* scenePath, EngineString& folder);
