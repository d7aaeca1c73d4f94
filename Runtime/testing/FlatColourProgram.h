// The GLSL ES 3 program pair the Mesa tests draw flat-coloured objects with: positions
// through the model-view-projection matrix, the fragment the material's "_Color".
#pragma once

inline constexpr char kFlatColourProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
out lowp vec4 color;
void main() { color = _Color; }
#endif
)";
