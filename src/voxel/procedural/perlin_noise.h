#pragma once

#include "engine/math/color.h"
#include "engine/math/gradient.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class RenderTexture;
class Shader;
class Texture2D;
} // namespace engine

namespace holdvane {

class Chunk;
class Volume;

/// Gradient noise in one, two and three dimensions over a seeded permutation, fractal sums of it, and fills that
/// turn it into voxels: a height-map terrain coloured in bands by height, or a noise-shaped solid. Noise is 0 on every
/// integer lattice point and tiles every 256 units. Main thread.
class PerlinNoise {
public:
    /// Re-seeds the game's shared random generator with `seed` and shuffles the permutation from it, so two noises
    /// made in a row with one seed are equal.
    explicit PerlinNoise(int seed);

    float Noise1D(float x) const;
    float Noise2D(float x, float y) const;
    float Noise3D(float x, float y, float z) const;
    /// Octave i adds NoiseND(2^i * p / frq) * amp / 2^i.
    float FractalNoise1D(float x, int octNum, float frq, float amp) const;
    float FractalNoise2D(float x, float y, int octNum, float frq, float amp) const;
    float FractalNoise3D(float x, float y, float z, int octNum, float frq, float amp) const;

    /// Columns of the chunk become solid from the volume's floor up to a height of three octaves of 2D noise, each
    /// voxel coloured by its own height through `TranslateColors`; the chunk is then remeshed.
    void FillChunkWithPerlin2D(Chunk& chunk) const;
    /// Voxels where 3D noise at a quarter of their position is positive become solid; colours stay.
    void FillChunkWithPerlin3D(Chunk& chunk) const;
    void FillVolumeWithPerlin3D(Volume& volume) const;

    // The height ramp.
    void AddColorKey(const engine::Color& color, float time);
    void ResetColorList();
    void AddColorsToGradient();
    /// One palette index per height level: the default palette's nearest colour to the ramp at level / `height`.
    void TranslateColors(int height);
    const std::vector<std::uint8_t>& ColorTranslates() const { return colorTranslates; }

    static float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
    static float Lerp(float t, float a, float b) { return a + t * (b - a); }
    static float Grad1(int hash, float x);
    static float Grad2(int hash, float x, float y);
    static float Grad3(int hash, float x, float y, float z);

    const std::array<int, 512>& Permutation() const { return perm; }

    // The same noise drawn by the device, for a shader that reads the permutation as a texture.
    /// Makes the permutation texture: 256 x 1 alpha, point filtered and clamped, texel i holding entry i / 255.
    void LoadPermTableIntoTexture();
    const std::shared_ptr<engine::Texture2D>& PermTexture() const { return permTexture; }
    /// Draws `octNum` full-screen passes of `shader` into `target`, the permutation texture made first when
    /// missing. The shader reads "_Frq", "_Amp", "_TexSize" (the target's width and height less one) and "_Perm",
    /// and "_Gain", which doubles from 1 with each pass.
    void RenderIntoTexture(const std::shared_ptr<engine::Shader>& shader, engine::RenderTexture& target, int octNum,
                           float frq, float amp);

private:
    std::array<int, 512> perm{};
    std::shared_ptr<engine::Texture2D> permTexture;
    engine::Gradient gradient;
    std::vector<engine::Gradient::ColorKey> colorKeys;
    std::vector<std::uint8_t> colorTranslates;
};

} // namespace holdvane
