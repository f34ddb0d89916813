/*
 * Builds gradient noise from a shuffled table of 256 numbers and turns it into voxels, height
 * colours and a texture. The constructor fills the table from a seed; the noise functions hash
 * lattice cells through it and blend the corner gradients with the fade curve, and the fractal
 * sums stack octaves of them. The chunk fills sample that noise and queue the chunk for
 * rebuilding. For coloured terrain the calls run in order: AddColorKey, AddColorsToGradient,
 * TranslateColors, then FillChunkWithPerlin2D, which reads the resulting height table. The texture
 * path serves a shader and draws one pass per octave.
 */
#include "voxel/procedural/perlin_noise.h"

#include "engine/core/log.h"
#include "engine/math/random.h"
#include "engine/math/scalar.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "voxel/objects/general/general.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume.h"

#include <cmath>

namespace holdvane {

namespace {

/// The lattice cell of a coordinate, wrapped to the permutation; defined for every float.
int Cell(float value) {
    // The mask also works for negative cells: -1 becomes 4294967295 as unsigned, and masking gives
    // 255, the cell before 0 in the tiling.
    return static_cast<int>(static_cast<unsigned>(engine::FloorToInt(value)) & 255u);
}

float Fraction(float value) {
    // Floor rather than truncation keeps this in step with Cell: -0.25 lies in cell -1 and gives
    // 0.75.
    return value - std::floor(value);
}

} // namespace

PerlinNoise::PerlinNoise(int seed) {
    engine::Random& random = engine::Random::Shared();
    random.SetSeed(static_cast<std::uint32_t>(seed));
    for (int i = 0; i < 256; ++i)
        perm[i] = i;
    for (int i = 255; i > 0; --i)
        std::swap(perm[i], perm[random.Range(0, 256)]);
    // The second copy spares a wrap in nested lookups: a cell corner is at most 256 and an entry
    // at most 255, so the largest index is 511.
    for (int i = 0; i < 256; ++i)
        perm[256 + i] = perm[i];
}

float PerlinNoise::Grad1(int hash, float x) {
    // The low three bits give a slope from 1 to 8, and the bit of value 4 also gives its sign:
    // hash 2 yields -3x, hash 6 yields 7x.
    const float g = static_cast<float>(1 + (hash & 7));
    return (hash & 4) == 0 ? -g * x : g * x;
}

float PerlinNoise::Grad2(int hash, float x, float y) {
    // Hash 5 has a bit of 12 set, so u is y and v is x; its lowest bit negates u, the next is
    // clear, and the result is 2x - y.
    const bool swap = (hash & 12) != 0;
    const float u = swap ? y : x, v = swap ? x : y;
    return ((hash & 1) != 0 ? -u : u) + ((hash & 2) != 0 ? -2 * v : 2 * v);
}

float PerlinNoise::Grad3(int hash, float x, float y, float z) {
    // The low four bits pick two of the three axes and their signs: h = 12 yields y + x, h = 13
    // yields z - y.
    const int h = hash & 15;
    const float u = h < 8 ? x : y;
    const float v = h < 4 ? y : (h == 12 || h == 14) ? x : z;
    return ((h & 1) != 0 ? -u : u) + ((h & 2) != 0 ? -v : v);
}

float PerlinNoise::Noise1D(float x) const {
    const int i = Cell(x);
    const float f = Fraction(x);
    // The right corner sees the point at f - 1. At f = 0 the fade is 0 and so is the left
    // gradient, which makes the noise vanish on lattice points.
    return 0.188f * Lerp(Fade(f), Grad1(perm[i], f), Grad1(perm[i + 1], f - 1));
}

float PerlinNoise::Noise2D(float x, float y) const {
    const int ix = Cell(x), iy = Cell(y);
    const float fx = Fraction(x), fy = Fraction(y);
    const auto hash = [this](int a, int b) { return perm[a + perm[b]]; };
    const float fadeY = Fade(fy);
    const float a = Lerp(fadeY, Grad2(hash(ix, iy), fx, fy), Grad2(hash(ix, iy + 1), fx, fy - 1));
    const float b = Lerp(fadeY, Grad2(hash(ix + 1, iy), fx - 1, fy), Grad2(hash(ix + 1, iy + 1), fx - 1, fy - 1));
    return 0.507f * Lerp(Fade(fx), a, b);
}

float PerlinNoise::Noise3D(float x, float y, float z) const {
    const int ix = Cell(x), iy = Cell(y), iz = Cell(z);
    const float fx = Fraction(x), fy = Fraction(y), fz = Fraction(z);
    const auto hash = [this](int a, int b, int c) { return perm[a + perm[b + perm[c]]]; };
    const float u = Fade(fx), v = Fade(fy), w = Fade(fz);
    const auto corner = [&](int dx, int dy, int dz) {
        return Grad3(hash(ix + dx, iy + dy, iz + dz), fx - dx, fy - dy, fz - dz);
    };
    const float x00 = Lerp(w, corner(0, 0, 0), corner(0, 0, 1)), x01 = Lerp(w, corner(0, 1, 0), corner(0, 1, 1));
    const float x10 = Lerp(w, corner(1, 0, 0), corner(1, 0, 1)), x11 = Lerp(w, corner(1, 1, 0), corner(1, 1, 1));
    return 0.936f * Lerp(u, Lerp(v, x00, x01), Lerp(v, x10, x11));
}

float PerlinNoise::FractalNoise1D(float x, int octNum, float frq, float amp) const {
    float sum = 0, gain = 1;
    // The position is divided by frq, so a larger value gives broader shapes. With amp 1 and three
    // octaves the weights are 1, 0.5 and 0.25; an octNum of 0 or less returns 0.
    for (int i = 0; i < octNum; ++i, gain *= 2)
        sum += Noise1D(x * gain / frq) * amp / gain;
    return sum;
}

float PerlinNoise::FractalNoise2D(float x, float y, int octNum, float frq, float amp) const {
    float sum = 0, gain = 1;
    for (int i = 0; i < octNum; ++i, gain *= 2)
        sum += Noise2D(x * gain / frq, y * gain / frq) * amp / gain;
    return sum;
}

float PerlinNoise::FractalNoise3D(float x, float y, float z, int octNum, float frq, float amp) const {
    float sum = 0, gain = 1;
    for (int i = 0; i < octNum; ++i, gain *= 2)
        sum += Noise3D(x * gain / frq, y * gain / frq, z * gain / frq) * amp / gain;
    return sum;
}

void PerlinNoise::FillChunkWithPerlin2D(Chunk& chunk) const {
    const auto volume = chunk.Parent();
    if (!volume)
        return;
    ChunkData& data = *chunk.Data();
    const float voxelSize = volume->Config().volumeWorldSize;
    const int volumeHeight = volume->Config().ySize;
    if (colorTranslates.size() < static_cast<std::size_t>(volumeHeight))
        engine::LogError("Perlin fill: {} height colours for a volume {} high; the rest take the last",
                         colorTranslates.size(), volumeHeight);
    for (int i = 0; i < data.xSize; ++i)
        for (int j = 0; j < data.zSize; ++j) {
            const float px = data.xOffset * voxelSize + static_cast<float>(i);
            const float pz = data.zOffset * voxelSize + static_cast<float>(j);
            float s = 0;
            for (int o = 0; o < 3; ++o) {
                // The same sum as FractalNoise2D with three octaves, frq 70 and amp 1: the lattice
                // spacing is 70, 35 and 17.5 units.
                const float gain = static_cast<float>(1 << o);
                s += Noise2D(px * gain / 70, pz * gain / 70) / gain;
            }
            // With s = 0 and a volume 100 high this is about 45. A sum below -0.5 is held at 0,
            // and since y <= height fills, the bottom layer is solid even there.
            const int height = engine::ToInt(std::max((s + 0.5f) * 0.9f, 0.f) * static_cast<float>(volumeHeight));
            for (int k = 0; k < data.ySize; ++k) {
                const int y = k + data.yOffset;
                if (y <= height) {
                    if (data.GetBrick(i, k, j) == 0)
                        data.SetBrickClean(i, k, j, 1);
                    // With no colours, size() - 1 wraps to the largest size_t and level is no
                    // usable index; the empty test below then picks 0 instead.
                    const std::size_t level =
                        std::min<std::size_t>(static_cast<std::size_t>(y), colorTranslates.size() - 1);
                    data.SetColor(data.Flatten3DIndexNoClamp(i, k, j),
                                  colorTranslates.empty() ? 0 : colorTranslates[level]);
                } else if (data.GetBrick(i, k, j) != 0) {
                    data.SetBrickClean(i, k, j, 0);
                }
            }
        }
    VoxelCollector::AddMeToRebuildQueue(chunk.Data(), false);
}

void PerlinNoise::FillChunkWithPerlin3D(Chunk& chunk) const {
    const auto volume = chunk.Parent();
    if (!volume)
        return;
    ChunkData& data = *chunk.Data();
    const float voxelSize = volume->Config().volumeWorldSize;
    for (int i = 0; i < data.xSize; ++i)
        for (int j = 0; j < data.ySize; ++j)
            for (int k = 0; k < data.zSize; ++k) {
                const float v = Noise3D((data.xOffset * voxelSize + i) * 0.25f, (data.yOffset * voxelSize + j) * 0.25f,
                                        (data.zOffset * voxelSize + k) * 0.25f);
                // Unlike the 2D fill, this overwrites nonzero bricks too, so their value becomes 1
                // or 0. Noise of exactly 0, as on lattice points, gives empty space.
                data.SetBrickClean(i, j, k, v > 0 ? 1 : 0);
            }
    // The chunk's box must cover what was filled, or the mesher sees nothing.
    data.InitChunkBounds(true);
    VoxelCollector::AddMeToRebuildQueue(chunk.Data(), false);
}

void PerlinNoise::FillVolumeWithPerlin3D(Volume& volume) const {
    for (const auto& chunk : volume.Chunks())
        FillChunkWithPerlin3D(*chunk);
}

void PerlinNoise::LoadPermTableIntoTexture() {
    permTexture = std::make_shared<engine::Texture2D>(256, 1, engine::TextureFormat::Alpha8);
    permTexture->filterMode = engine::FilterMode::Point;
    permTexture->wrapMode = engine::WrapMode::Clamp;
    for (int i = 0; i < 256; ++i)
        permTexture->SetPixel(i, 0, engine::Color(1, 1, 1, static_cast<float>(perm[i]) / 255.f));
    permTexture->Apply();
}

void PerlinNoise::RenderIntoTexture(const std::shared_ptr<engine::Shader>& shader, engine::RenderTexture& target,
                                    int octNum, float frq, float amp) {
    // The table is written in the constructor alone, so a texture made once stays in step with it.
    if (!permTexture)
        LoadPermTableIntoTexture();
    engine::Material material(shader);
    material.SetFloat("_Frq", frq);
    material.SetFloat("_Amp", amp);
    material.SetVector("_TexSize", engine::Vector4(static_cast<float>(target.Width() - 1),
                                                   static_cast<float>(target.Height() - 1), 0, 0));
    material.SetTexture("_Perm", permTexture);
    float gain = 1;
    for (int i = 0; i < octNum; ++i, gain *= 2) {
        material.SetFloat("_Gain", gain);
        engine::Graphics::Blit(*permTexture, &target, &material);
    }
}

void PerlinNoise::AddColorKey(const engine::Color& color, float time) {
    colorKeys.push_back({color, time});
}

void PerlinNoise::ResetColorList() {
    colorKeys.clear();
}

void PerlinNoise::AddColorsToGradient() {
    gradient.SetKeys(colorKeys, {{1, 0}, {1, 1}});
}

void PerlinNoise::TranslateColors(int height) {
    // A negative height gives an empty table, and the loop below then does nothing.
    colorTranslates.assign(static_cast<std::size_t>(std::max(height, 0)), 0);
    // Height 4 samples the ramp at 0, 0.25, 0.5 and 0.75; its end at 1 is not reached.
    for (int i = 0; i < height; ++i)
        colorTranslates[i] = static_cast<std::uint8_t>(
            General::TranslateColorToIndex(gradient.Evaluate(static_cast<float>(i) / static_cast<float>(height))));
}

} // namespace holdvane
