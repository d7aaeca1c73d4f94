// The sample's realtime GI system: a closed box of six inner faces, each split into
// kSampleBoxCells x kSampleBoxCells patches, with its form factors, output atlas (the faces
// side by side, one texel per patch), a probe set of three probes inside it, and the GI data
// files of all of it.
#pragma once

#include <string>

#include "Runtime/serialization/transfer/Hash128.h"

constexpr int kSampleBoxCells = 4;
constexpr int kSampleBoxFaces = 6;
constexpr int kSampleBoxAtlasWidth = kSampleBoxCells * kSampleBoxFaces;
constexpr int kSampleBoxAtlasHeight = kSampleBoxCells;
constexpr int kSampleBoxProbes = 3;

// Faces: 0 at x = +1, 1 at x = -1, 2 the ceiling (y = +1), 3 the floor (y = -1), 4 at z = +1,
// 5 at z = -1; every normal points into the box.
enum SampleBoxFace
{
    kSampleBoxRight = 0,
    kSampleBoxLeft = 1,
    kSampleBoxCeiling = 2,
    kSampleBoxFloor = 3,
    kSampleBoxFront = 4,
    kSampleBoxBack = 5,
};

// The output texel of a face's patch (u, v).
inline int SampleBoxTexel(int face, int u, int v)
{
    return v * kSampleBoxAtlasWidth + face * kSampleBoxCells + u;
}

// The data hash of the system's files (the scene mapping's radiositySystemHash), its solver
// identifier (inputSystemHash), and the probe set's hash.
Hash128 SampleGISystemHash();
Hash128 SampleGISystemGuid();
Hash128 SampleGIProbeSetHash();
// The GI folder of the sample scene, relative to the Data folder.
constexpr const char* kSampleGIFolder = "Assets/Scenes/GI/Sample";

// Writes the eight GI files of the box into giFolder (made when missing). False with the
// reason.
bool WriteSampleGISystem(const char* giFolder, std::string* error);
