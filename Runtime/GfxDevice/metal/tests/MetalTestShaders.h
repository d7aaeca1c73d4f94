#pragma once

// The smallest vertex and fragment programs the Metal tests compile.
const char kVertexSource[] = "#include <metal_stdlib>\nvertex float4 xlatMtlMain(float4 p [[attribute(0)]]) {}\n";
const char kFragmentSource[] = "#include <metal_stdlib>\nfragment half4 xlatMtlMain() {}\n";
