// The fixed texts of the managed math types, in one table: the index-error messages and the
// composite formats their ToString members pass to VorlaString::Format.
#pragma once

namespace VorlaEngine {
namespace MathTexts {

constexpr const char* kVector2Index = "Vector2 has components 0 (x) and 1 (y) only.";
constexpr const char* kVector3Index = "Vector3 has components 0 (x), 1 (y) and 2 (z) only.";
constexpr const char* kVector4Index = "Vector4 has components 0 (x) to 3 (w) only.";
constexpr const char* kMatrixIndex = "Matrix4x4 has elements 0 to 15 (row + column * 4) only.";

constexpr const char* kVector2Format = "[{0:G6} {1:G6}]";
constexpr const char* kVector3Format = "[{0:G6} {1:G6} {2:G6}]";
// Shared by Vector4 and Quaternion.
constexpr const char* kVector4Format = "[{0:G6} {1:G6} {2:G6} {3:G6}]";
constexpr const char* kMatrixFormat = "[{0:F4} {1:F4} {2:F4} {3:F4}]\n"
                                      "[{4:F4} {5:F4} {6:F4} {7:F4}]\n"
                                      "[{8:F4} {9:F4} {10:F4} {11:F4}]\n"
                                      "[{12:F4} {13:F4} {14:F4} {15:F4}]\n";
constexpr const char* kColorFormat = "rgba[{0:F3} {1:F3} {2:F3} {3:F3}]";
constexpr const char* kColor32Format = "rgba32[{0} {1} {2} {3}]";
constexpr const char* kRectFormat = "rect[at {0:G6} {1:G6} size {2:G6} {3:G6}]";
constexpr const char* kBoundsFormat = "bounds[center {0} extents {1}]";
constexpr const char* kRayFormat = "ray[from {0} along {1}]";

} // namespace MathTexts
} // namespace VorlaEngine
