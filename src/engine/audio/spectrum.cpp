/*
 * Turns a stretch of samples into the strength of each frequency in it. ComputeSpectrum weights
 * the samples by a window, transforms them in place and scales the magnitudes. The length of `out`
 * sets the size of the transform, so it must be a power of two, and shorter input is filled up
 * with zeros. Since the input is real, the bins above the middle mirror those below it.
 */
#include "engine/audio/audio.h"
#include "engine/math/scalar.h"

#include <complex>
#include <vector>

namespace engine {

namespace {

float Weight(FftWindow window, std::size_t i, std::size_t n) {
    const double x = static_cast<double>(i) / static_cast<double>(n - 1);
    const double tau = 2 * std::numbers::pi;
    switch (window) {
    case FftWindow::Rectangular: return 1;
    case FftWindow::Triangle: return static_cast<float>(1 - std::abs(2 * x - 1));
    case FftWindow::Hamming: return static_cast<float>(0.54 - 0.46 * std::cos(tau * x));
    case FftWindow::Hanning: return static_cast<float>(0.5 - 0.5 * std::cos(tau * x));
    case FftWindow::Blackman: return static_cast<float>(0.42 - 0.5 * std::cos(tau * x) + 0.08 * std::cos(2 * tau * x));
    case FftWindow::BlackmanHarris:
        return static_cast<float>(0.35875 - 0.48829 * std::cos(tau * x) + 0.14128 * std::cos(2 * tau * x) -
                                  0.01168 * std::cos(3 * tau * x));
    }
    return 1;
}

/// In place, radix 2; `values.size()` is a power of two.
void FastFourierTransform(std::vector<std::complex<double>>& values) {
    const std::size_t n = values.size();
    // Puts the values in bit-reversed order, which the passes below need to work in place. `j` is
    // `i` with its bits reversed, counted up by carrying from the top bit down: of 8 values, 1
    // swaps with 4 and 3 with 6. Without `i < j` the second visit to a pair would swap it back.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(values[i], values[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const double angle = -2 * std::numbers::pi / static_cast<double>(length);
        const std::complex<double> turn(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += length) {
            std::complex<double> w(1);
            for (std::size_t k = 0; k < length / 2; ++k) {
                const auto even = values[i + k], odd = values[i + k + length / 2] * w;
                values[i + k] = even + odd;
                values[i + k + length / 2] = even - odd;
                w *= turn;
            }
        }
    }
}

} // namespace

void ComputeSpectrum(std::span<const float> samples, std::span<float> out, FftWindow window) {
    const std::size_t n = out.size();
    std::vector<std::complex<double>> values(n);
    double weights = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float weight = Weight(window, i, n);
        // The sum undoes what the window takes away. Four unweighted samples of a sine of
        // amplitude 1 in bin 1 give a magnitude of 2 and a sum of 4, and 2 * 2 / 4 is 1.
        weights += weight;
        values[i] = i < samples.size() ? samples[i] * weight : 0.0;
    }
    FastFourierTransform(values);
    // A sine of amplitude a shows as about a in its bin, whatever the window.
    const double scale = weights > 0 ? 2 / weights : 0;
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<float>(std::abs(values[i]) * scale);
}

} // namespace engine
