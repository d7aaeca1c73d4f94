#include "Platform/tess/Tessellator.h"

#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

struct Tessellator
{
    GLUtesselator* glu = nullptr;

    // Input: three coordinates per vertex (z = 0) and where each contour starts.
    std::vector<double> inputCoords;
    std::vector<size_t> contourStarts;

    // Working state of one tessellation: positions of every vertex GLU may name (the
    // inputs first, then the ones its combine step creates) and the triangle list.
    std::vector<float> allPositions;
    std::vector<int> triangleVertices;
    bool failed = false;

    // Results.
    std::vector<int> elements;
    std::vector<float> vertices;
};

namespace {
// GLU hands vertices around as opaque pointers: they carry the vertex number + 1.
void* EncodeVertex(size_t index)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(index) + 1);
}

size_t DecodeVertex(void* data)
{
    return static_cast<size_t>(reinterpret_cast<uintptr_t>(data)) - 1;
}

void GLAPIENTRY OnBegin(GLenum, void*)
{
    // With an edge-flag callback installed GLU only emits independent triangles.
}

void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}

void GLAPIENTRY OnVertex(void* vertexData, void* polygonData)
{
    Tessellator* tess = static_cast<Tessellator*>(polygonData);
    tess->triangleVertices.push_back(static_cast<int>(DecodeVertex(vertexData)));
}

void GLAPIENTRY OnEnd(void*) {}

void GLAPIENTRY OnCombine(GLdouble coords[3], void* [4], GLfloat[4], void** outData, void* polygonData)
{
    Tessellator* tess = static_cast<Tessellator*>(polygonData);
    size_t index = tess->allPositions.size() / 2;
    tess->allPositions.push_back(static_cast<float>(coords[0]));
    tess->allPositions.push_back(static_cast<float>(coords[1]));
    *outData = EncodeVertex(index);
}

void GLAPIENTRY OnError(GLenum, void* polygonData)
{
    static_cast<Tessellator*>(polygonData)->failed = true;
}

GLenum GluWindingRule(int rule)
{
    switch (rule) {
    case kTessWindingOdd:
        return GLU_TESS_WINDING_ODD;
    case kTessWindingNonZero:
        return GLU_TESS_WINDING_NONZERO;
    case kTessWindingPositive:
        return GLU_TESS_WINDING_POSITIVE;
    case kTessWindingNegative:
        return GLU_TESS_WINDING_NEGATIVE;
    case kTessWindingAbsGeqTwo:
        return GLU_TESS_WINDING_ABS_GEQ_TWO;
    default:
        return 0;
    }
}

void ClearResults(Tessellator* tess)
{
    tess->elements.clear();
    tess->vertices.clear();
}

void ClearInput(Tessellator* tess)
{
    tess->inputCoords.clear();
    tess->contourStarts.clear();
    tess->allPositions.clear();
    tess->triangleVertices.clear();
}

// Turns GLU's triangle list over all known vertices into elements over the used
// vertices only, numbered in first-use order.
void CompactResults(Tessellator* tess)
{
    std::vector<int> remap(tess->allPositions.size() / 2, -1);
    size_t triangleCount = tess->triangleVertices.size() / 3;
    tess->elements.reserve(triangleCount * 3);
    for (size_t i = 0; i < triangleCount * 3; ++i) {
        int source = tess->triangleVertices[i];
        if (remap[source] < 0) {
            remap[source] = static_cast<int>(tess->vertices.size() / 2);
            tess->vertices.push_back(tess->allPositions[source * 2]);
            tess->vertices.push_back(tess->allPositions[source * 2 + 1]);
        }
        tess->elements.push_back(remap[source]);
    }
}

bool RunGlu(Tessellator* tess, GLenum windingRule, const float* normal)
{
    GLUtesselator* glu = tess->glu;
    gluTessProperty(glu, GLU_TESS_WINDING_RULE, windingRule);
    gluTessProperty(glu, GLU_TESS_BOUNDARY_ONLY, GL_FALSE);
    gluTessProperty(glu, GLU_TESS_TOLERANCE, 0.0);
    if (normal != nullptr)
        gluTessNormal(glu, normal[0], normal[1], normal[2]);
    else
        gluTessNormal(glu, 0.0, 0.0, 1.0);

    size_t inputCount = tess->inputCoords.size() / 3;
    tess->allPositions.resize(inputCount * 2);
    for (size_t i = 0; i < inputCount; ++i) {
        tess->allPositions[i * 2] = static_cast<float>(tess->inputCoords[i * 3]);
        tess->allPositions[i * 2 + 1] = static_cast<float>(tess->inputCoords[i * 3 + 1]);
    }

    tess->failed = false;
    gluTessBeginPolygon(glu, tess);
    for (size_t c = 0; c < tess->contourStarts.size(); ++c) {
        size_t first = tess->contourStarts[c];
        size_t last = c + 1 < tess->contourStarts.size() ? tess->contourStarts[c + 1] : inputCount;
        gluTessBeginContour(glu);
        for (size_t v = first; v < last; ++v)
            gluTessVertex(glu, &tess->inputCoords[v * 3], EncodeVertex(v));
        gluTessEndContour(glu);
    }
    gluTessEndPolygon(glu);
    return !tess->failed && tess->triangleVertices.size() % 3 == 0;
}
} // namespace

Tessellator* TessNewTessellator()
{
    Tessellator* tess = new (std::nothrow) Tessellator();
    if (tess == nullptr)
        return nullptr;
    tess->glu = gluNewTess();
    if (tess->glu == nullptr) {
        delete tess;
        return nullptr;
    }
    gluTessCallback(tess->glu, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&OnBegin));
    gluTessCallback(tess->glu, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&OnEdgeFlag));
    gluTessCallback(tess->glu, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&OnVertex));
    gluTessCallback(tess->glu, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&OnEnd));
    gluTessCallback(tess->glu, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&OnCombine));
    gluTessCallback(tess->glu, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&OnError));
    return tess;
}

void TessDeleteTessellator(Tessellator* tess)
{
    if (tess == nullptr)
        return;
    gluDeleteTess(tess->glu);
    delete tess;
}

void TessAddContour(Tessellator* tess, int size, const void* pointer, int stride, int count)
{
    if (tess == nullptr || pointer == nullptr || count < 1 || size < 2 || size > 3 ||
        stride < size * static_cast<int>(sizeof(float)))
        return;
    tess->contourStarts.push_back(tess->inputCoords.size() / 3);
    const unsigned char* bytes = static_cast<const unsigned char*>(pointer);
    for (int i = 0; i < count; ++i) {
        float xy[2];
        std::memcpy(xy, bytes + static_cast<size_t>(i) * static_cast<size_t>(stride), sizeof(xy));
        tess->inputCoords.push_back(xy[0]);
        tess->inputCoords.push_back(xy[1]);
        tess->inputCoords.push_back(0.0);
    }
}

int TessTessellate(Tessellator* tess, int windingRule, int elementType, int polySize, int vertexSize,
                   const float* normal)
{
    if (tess == nullptr)
        return 0;
    ClearResults(tess);
    GLenum gluRule = GluWindingRule(windingRule);
    bool ok = gluRule != 0 && elementType == kTessElementPolygons && polySize == 3 && vertexSize == 2;
    for (size_t i = 0; ok && i < tess->inputCoords.size(); ++i)
        ok = std::isfinite(tess->inputCoords[i]);
    if (ok && !tess->contourStarts.empty()) {
        ok = RunGlu(tess, gluRule, normal);
        if (ok)
            CompactResults(tess);
    }
    ClearInput(tess);
    return ok ? 1 : 0;
}

int TessGetElementCount(const Tessellator* tess)
{
    return tess != nullptr ? static_cast<int>(tess->elements.size() / 3) : 0;
}

const int* TessGetElements(const Tessellator* tess)
{
    return tess != nullptr && !tess->elements.empty() ? tess->elements.data() : nullptr;
}

int TessGetVertexCount(const Tessellator* tess)
{
    return tess != nullptr ? static_cast<int>(tess->vertices.size() / 2) : 0;
}

const float* TessGetVertices(const Tessellator* tess)
{
    return tess != nullptr && !tess->vertices.empty() ? tess->vertices.data() : nullptr;
}
