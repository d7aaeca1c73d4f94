// The box's form factors are integrated numerically between patch sample points (cosines
// over pi r^2), then each receiver's row is normalised to 1, as a closed box sees only
// itself. Probe weights project each patch, as seen from the probe, onto the nine
// spherical-harmonics functions of the engine's order.
#include "Tools/data-builder/GISampleSystem.h"

#include <cmath>
#include <filesystem>
#include <vector>

#include "Platform/enlighten/EnlightenData.h"
#include "Platform/enlighten/GeoCore.h"
#include "Runtime/foundation/utility/PathUtility.h"
#include "Runtime/lighting/gi/GIDataFiles.h"
#include "Runtime/lighting/gi/GIImage.h"
#include "Runtime/lighting/gi/VorlaGeoStream.h"
#include "Runtime/serialization/filesystem/File.h"

namespace {

Hash128 MakeHash(uint8_t seed)
{
    Hash128 hash;
    for (int i = 0; i < 16; ++i)
        hash.bytes[i] = static_cast<uint8_t>(seed * 16 + i * 7 + 1);
    return hash;
}

Geo::GeoGuid ToGuid(const Hash128& hash)
{
    return Geo::GeoGuid::FromBytes(hash.bytes);
}

struct Vec3
{
    double x, y, z;
};
Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator*(Vec3 a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}
double Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A face as its centre, inward normal and the two axes spanning it (each half a side).
struct Face
{
    Vec3 centre, normal, u, v;
};
const Face kFaces[kSampleBoxFaces] = {
    {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
    {{0, 0, 1}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
};

// The point of a face at cell coordinates (s, t) in [0, cells].
Vec3 FacePoint(const Face& face, double s, double t)
{
    const double a = 2.0 * s / kSampleBoxCells - 1.0;
    const double b = 2.0 * t / kSampleBoxCells - 1.0;
    return face.centre + face.u * a + face.v * b;
}

struct BoxData
{
    std::vector<Enlighten::Patch> patches;
    std::vector<Vec3> normals;
    std::vector<Enlighten::FormFactor> factors;
    std::vector<Enlighten::TexelWeight> texels;
    std::vector<Enlighten::ProbeWeight> probeWeights;
    std::vector<float> probePositions; // 4 per probe
};

constexpr int kSamples = 3; // per side of a patch, for the integration

BoxData BuildBox()
{
    BoxData box;
    const double cellSide = 2.0 / kSampleBoxCells;
    for (int f = 0; f < kSampleBoxFaces; ++f) {
        for (int v = 0; v < kSampleBoxCells; ++v) {
            for (int u = 0; u < kSampleBoxCells; ++u) {
                const Vec3 c = FacePoint(kFaces[f], u + 0.5, v + 0.5);
                Enlighten::Patch patch{};
                patch.position[0] = float(c.x);
                patch.position[1] = float(c.y);
                patch.position[2] = float(c.z);
                patch.normal[0] = float(kFaces[f].normal.x);
                patch.normal[1] = float(kFaces[f].normal.y);
                patch.normal[2] = float(kFaces[f].normal.z);
                patch.area = float(cellSide * cellSide);
                patch.texelX = uint16_t(f * kSampleBoxCells + u);
                patch.texelY = uint16_t(v);
                patch.texelWidth = patch.texelHeight = 1;
                const uint32_t index = uint32_t(box.patches.size());
                box.patches.push_back(patch);
                box.normals.push_back(kFaces[f].normal);
                box.texels.push_back({uint32_t(SampleBoxTexel(f, u, v)), index, 1.0f});
            }
        }
    }
    const uint32_t n = uint32_t(box.patches.size());
    const double sampleArea = cellSide * cellSide / (kSamples * kSamples);
    auto samplePoint = [&](uint32_t patch, int i, int j) {
        const int f = int(patch) / (kSampleBoxCells * kSampleBoxCells);
        const int cell = int(patch) % (kSampleBoxCells * kSampleBoxCells);
        const int u = cell % kSampleBoxCells;
        const int v = cell / kSampleBoxCells;
        return FacePoint(kFaces[f], u + (i + 0.5) / kSamples, v + (j + 0.5) / kSamples);
    };
    for (uint32_t r = 0; r < n; ++r) {
        std::vector<double> row(n, 0.0);
        double total = 0.0;
        for (uint32_t s = 0; s < n; ++s) {
            if (r / (kSampleBoxCells * kSampleBoxCells) == s / (kSampleBoxCells * kSampleBoxCells))
                continue; // a flat face does not see itself
            double sum = 0.0;
            for (int a = 0; a < kSamples * kSamples; ++a) {
                const Vec3 p = samplePoint(r, a % kSamples, a / kSamples);
                for (int b = 0; b < kSamples * kSamples; ++b) {
                    const Vec3 q = samplePoint(s, b % kSamples, b / kSamples);
                    const Vec3 d = q - p;
                    const double r2 = Dot(d, d);
                    const double cosR = Dot(box.normals[r], d);
                    const double cosS = -Dot(box.normals[s], d);
                    if (cosR > 0.0 && cosS > 0.0)
                        sum += cosR * cosS / (M_PI * r2 * r2) * sampleArea;
                }
            }
            row[s] = sum / (kSamples * kSamples);
            total += row[s];
        }
        for (uint32_t s = 0; s < n; ++s) {
            if (row[s] > 0.0)
                box.factors.push_back({r, s, float(row[s] / total)});
        }
    }
    // Three probes: the centre, and half way to the floor and to the right wall.
    const Vec3 probes[kSampleBoxProbes] = {{0, 0, 0}, {0, -0.5, 0}, {0.5, 0, 0}};
    for (uint32_t p = 0; p < kSampleBoxProbes; ++p) {
        const Vec3 x = probes[p];
        box.probePositions.insert(box.probePositions.end(), {float(x.x), float(x.y), float(x.z), 1.0f});
        for (uint32_t s = 0; s < n; ++s) {
            const Vec3 c{box.patches[s].position[0], box.patches[s].position[1], box.patches[s].position[2]};
            const Vec3 d = c - x;
            const double r2 = Dot(d, d);
            const double r = std::sqrt(r2);
            const Vec3 w = d * (1.0 / r);
            const double solidAngle = box.patches[s].area * std::max(0.0, -Dot(box.normals[s], w)) / r2;
            const double basis[9] = {0.282095,
                                     0.488603 * w.y,
                                     0.488603 * w.z,
                                     0.488603 * w.x,
                                     1.092548 * w.x * w.y,
                                     1.092548 * w.y * w.z,
                                     0.315392 * (3.0 * w.z * w.z - 1.0),
                                     1.092548 * w.x * w.z,
                                     0.546274 * (w.x * w.x - w.y * w.y)};
            for (uint32_t k = 0; k < 9; ++k)
                box.probeWeights.push_back({p, k, s, float(basis[k] * solidAngle / M_PI)});
        }
    }
    return box;
}

bool WriteOne(const char* folder, const Hash128& hash, const char* kind, bool suffix,
              bool (*write)(Geo::IGeoStream&, const BoxData&), const BoxData& box, std::string* error)
{
    const EngineString extension = suffix ? PathAppendExtension(kind, GetSolverTypeName(-1)) : EngineString(kind);
    const EngineString path = PathAppend(folder, GetGIFileRelativePath(hash, extension.c_str()));
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path.c_str()).parent_path(), ignored);
    File file;
    if (!file.Open(path.c_str(), kFileWriteMode)) {
        if (error != nullptr)
            *error = std::string("cannot write ") + path.c_str();
        return false;
    }
    bool ok = false;
    {
        VorlaGeoStream stream(file);
        ok = write(stream, box) && stream.IsOk();
    }
    file.Close();
    if (!ok && error != nullptr)
        *error = std::string("writing failed: ") + path.c_str();
    return ok;
}

} // namespace

Hash128 SampleGISystemHash()
{
    return MakeHash(1);
}

Hash128 SampleGISystemGuid()
{
    return MakeHash(2);
}

Hash128 SampleGIProbeSetHash()
{
    return MakeHash(3);
}

bool WriteSampleGISystem(const char* giFolder, std::string* error)
{
    const BoxData box = BuildBox();
    const Hash128 system = SampleGISystemHash();
    const Hash128 probes = SampleGIProbeSetHash();
    struct Part
    {
        const Hash128* hash;
        const char* kind;
        bool suffix;
        bool (*write)(Geo::IGeoStream&, const BoxData&);
    };
    const Part parts[] = {
        {&system, "iws", true,
         [](Geo::IGeoStream& s, const BoxData& b) {
             return Enlighten::WriteInputWorkspace(s, ToGuid(SampleGISystemGuid()), b.patches.data(),
                                                   uint32_t(b.patches.size()));
         }},
        {&system, "vis", false,
         [](Geo::IGeoStream& s, const BoxData& b) {
             // The box is closed: no patch sees the environment.
             const uint32_t count = uint32_t(b.patches.size());
             const int32_t length = int32_t(Enlighten::VisibilityDataSize(count));
             const uint32_t header[2] = {Enlighten::kStandInLayout, count};
             const std::vector<float> seen(count, 0.0f);
             return s.Write(&length, 4, 1) == 1 && s.Write(header, 4, 2) == 2 &&
                    s.Write(seen.data(), 4, count) == count;
         }},
        {&system, "caw", false,
         [](Geo::IGeoStream& s, const BoxData& b) {
             const std::vector<float> albedo(b.patches.size() * 3, 0.75f);
             return Enlighten::WriteClusterAlbedoWorkspaceMaterialData(s, ToGuid(SampleGISystemGuid()), albedo.data(),
                                                                       uint32_t(b.patches.size()));
         }},
        {&system, "rsc", true,
         [](Geo::IGeoStream& s, const BoxData& b) {
             return Enlighten::WriteRadSystemCore(s, ToGuid(SampleGISystemGuid()), kSampleBoxAtlasWidth,
                                                  kSampleBoxAtlasHeight, uint32_t(b.patches.size()), b.factors.data(),
                                                  uint32_t(b.factors.size()), b.texels.data(),
                                                  uint32_t(b.texels.size()));
         }},
        {&system, "rgb", false,
         [](Geo::IGeoStream& s, const BoxData&) {
             Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create();
             bool ok = texture != nullptr && texture->Resize(kSampleBoxAtlasWidth, kSampleBoxAtlasHeight);
             if (ok) {
                 uint8_t* pixels = texture->GetWritablePixels();
                 for (int i = 0; i < kSampleBoxAtlasWidth * kSampleBoxAtlasHeight * 4; ++i)
                     pixels[i] = (i % 4) == 3 ? 255 : 191;
                 ok = texture->Serialise(s, 1);
             }
             if (texture != nullptr)
                 texture->Release();
             return ok;
         }},
        {&system, "ecm", false,
         [](Geo::IGeoStream& s, const BoxData&) {
             GIImage* image = CreateGIImage(kSampleBoxAtlasWidth, kSampleBoxAtlasHeight);
             const bool ok = image != nullptr && WriteGIImage(s, *image);
             ReleaseGIImage(image);
             return ok;
         }},
        {&probes, "rpc", true,
         [](Geo::IGeoStream& s, const BoxData& b) {
             return Enlighten::WriteRadProbeSetCore(s, ToGuid(SampleGIProbeSetHash()), kSampleBoxProbes,
                                                    ToGuid(SampleGISystemGuid()), uint32_t(b.patches.size()),
                                                    b.probeWeights.data(), uint32_t(b.probeWeights.size()));
         }},
        {&probes, "pos", false,
         [](Geo::IGeoStream& s, const BoxData& b) {
             const int32_t count = kSampleBoxProbes;
             return s.Write(&count, 4, 1) == 1 && s.Write(b.probePositions.data(), 16, count) == size_t(count);
         }},
    };
    for (const Part& part : parts) {
        if (!WriteOne(giFolder, *part.hash, part.kind, part.suffix, part.write, box, error))
            return false;
    }
    return true;
}
