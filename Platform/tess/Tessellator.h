// Polygon tessellator for 2D contours: contours are added one by one, then tessellated
// under a winding rule into triangles over the tessellator's own vertex array.
// Built over GLU's tessellator; only triangle output of two-coordinate vertices is
// offered. One tessellator belongs to one thread at a time.
#pragma once

struct Tessellator;

enum TessWindingRule
{
    kTessWindingOdd = 0,
    kTessWindingNonZero,
    kTessWindingPositive,
    kTessWindingNegative,
    kTessWindingAbsGeqTwo
};

enum TessElementType
{
    // Polygons of at most polySize vertices; only polySize 3 (triangles) is supported.
    kTessElementPolygons = 0
};

// A new, empty tessellator using the default heap; null when out of memory.
Tessellator* TessNewTessellator();
void TessDeleteTessellator(Tessellator* tess);

// Adds a closed contour of count vertices. size is the number of coordinates read per
// vertex (2 or 3; a third is ignored, the contours lie in the xy plane); stride is the
// byte distance between vertices. Contours with fewer than one vertex are ignored.
void TessAddContour(Tessellator* tess, int size, const void* pointer, int stride, int count);

// Tessellates every contour added since the last call. polySize must be 3 and
// vertexSize 2; normal may be null (the xy plane's +z is used). Returns 1 on success;
// on failure (bad arguments or an error of the tessellator) returns 0 and the results
// are empty. The contours are consumed either way.
int TessTessellate(Tessellator* tess, int windingRule, int elementType, int polySize, int vertexSize,
                   const float* normal);

// Results of the last tessellation: elements are polySize vertex numbers each; vertices
// are vertexSize floats each, every vertex used by at least one element, in first-use
// order.
int TessGetElementCount(const Tessellator* tess);
const int* TessGetElements(const Tessellator* tess);
int TessGetVertexCount(const Tessellator* tess);
const float* TessGetVertices(const Tessellator* tess);
