// Shader property names of terrain, detail, tree wind and tree billboard rendering, resolved
// by static initialisers (so their ids are set at start-up), and the tree-lighting directions.
#pragma once

class FastPropertyName;
struct Vector4f;

enum TerrainShaderProperty
{
    kTerrainPropMainTex,
    // Grass and detail rendering.
    kTerrainPropCutoff,
    kTerrainPropMaxDistanceSqr,
    kTerrainPropCameraPosition,
    kTerrainPropWaveAndDistance,
    kTerrainPropWavingTint,
    kTerrainPropCameraRight,
    kTerrainPropCameraUp,
    // Terrain splat materials; each numbered group holds four consecutive entries.
    kTerrainPropControl,
    kTerrainPropSpecColor,
    kTerrainPropShininess,
    kTerrainPropSmoothness,
    kTerrainPropSpecularTex,
    kTerrainPropMetallicTex,
    kTerrainPropSplat0,
    kTerrainPropNormal0 = kTerrainPropSplat0 + 4,
    kTerrainPropSpecular0 = kTerrainPropNormal0 + 4,
    kTerrainPropMetallic0 = kTerrainPropSpecular0 + 4,
    kTerrainPropSmoothness0 = kTerrainPropMetallic0 + 4,
    // Tree wind.
    kTerrainPropWind = kTerrainPropSmoothness0 + 4,
    kTerrainPropWindQuality,
    kTerrainPropWindEnabled,
    // Tree lighting and billboards.
    kTerrainPropTreeLightDirections,
    kTerrainPropTreeLightColors,
    kTerrainPropTreeBillboardCameraRight,
    kTerrainPropTreeBillboardCameraUp,
    kTerrainPropTreeBillboardCameraFront,
    kTerrainPropTreeBillboardCameraPos,
    kTerrainPropTreeBillboardDistances,
    kTerrainShaderPropertyCount
};

const FastPropertyName& GetTerrainShaderProperty(TerrainShaderProperty property);

const int kTreeLightDirectionCount = 8;
// kTreeLightDirectionCount directions (w = 0).
const Vector4f* GetTreeLightDirections();
