// Figures of a clip: levels, peak, spectral centroid and the share of its
// energy above 4 kHz, from Hann-windowed power spectra of 2048 samples.
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "platform/synth.h"

namespace pz {

namespace {

// In-place radix-2 transform: the first loop puts the elements in bit-reversed order, the second
// joins blocks of 2, 4, 8 and so on up to n. The size must be a power of two, and the result isn't
// scaled by n.
void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double ang = -2 * std::numbers::pi / static_cast<double>(len);
    const std::complex<double> wl(std::cos(ang), std::sin(ang));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1);
      for (size_t k = 0; k < len / 2; ++k, w *= wl) {
        auto u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// Takes a power, not an amplitude, hence the factor 10. Powers of 1e-12 or less give the floor of
// -120, which also keeps zero away from the logarithm.
double db(double power) { return power > 1e-12 ? 10 * std::log10(power) : -120; }

}  // namespace

ClipMeasure measureClip(const std::vector<int16_t>& s, int sr) {
  ClipMeasure m;
  if (s.empty() || sr <= 0) return m;
  double sum = 0;
  int peak = 0;
  for (int16_t v : s) {
    double x = v / 32768.0;
    sum += x * x;
    // Widening to int first lets -32768 yield 32768, which has no int16_t form.
    peak = std::max(peak, std::abs(static_cast<int>(v)));
  }
  m.rmsDb = db(sum / s.size());
  m.peakDb = db(std::pow(peak / 32768.0, 2));

  const size_t win = std::max<size_t>(1, static_cast<size_t>(0.025 * sr));
  std::vector<double> windows;
  for (size_t at = 0; at + win <= s.size(); at += win / 2) {
    double e = 0;
    for (size_t i = at; i < at + win; ++i) e += (s[i] / 32768.0) * (s[i] / 32768.0);
    windows.push_back(e / win);
  }
  if (!windows.empty()) {
    // A power ratio of 0.01 is 20 dB down. Pauses and faint tails fall below the gate and don't
    // drag heardDb down.
    const double gate = *std::max_element(windows.begin(), windows.end()) * 0.01;
    double heard = 0;
    int n = 0;
    for (double w : windows)
      if (w >= gate) heard += w, ++n;
    m.heardDb = db(heard / std::max(n, 1));
  }

  constexpr size_t kN = 2048;
  std::vector<double> power(kN / 2 + 1, 0.0);
  std::vector<std::complex<double>> buf(kN);
  // Frames overlap by half, so samples dimmed at one frame's Hann edge count fully near the middle
  // of the next. Past the clip's end the frame is filled with zeros.
  for (size_t at = 0; at < s.size(); at += kN / 2) {
    for (size_t i = 0; i < kN; ++i) {
      double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (kN - 1));
      buf[i] = at + i < s.size() ? hann * s[at + i] / 32768.0 : 0.0;
    }
    fft(buf);
    for (size_t k = 0; k <= kN / 2; ++k) power[k] += std::norm(buf[k]);
  }
  double total = 0, weighted = 0, high = 0;
  // Starting at bin 1 leaves out the constant offset, which would pull the centroid towards 0 Hz.
  for (size_t k = 1; k <= kN / 2; ++k) {
    double hz = static_cast<double>(k) * sr / kN;
    total += power[k];
    weighted += hz * power[k];
    if (hz > 4000) high += power[k];
  }
  if (total > 0) {
    m.centroidHz = weighted / total;
    m.above4k = high / total;
  }
  return m;
}

}  // namespace pz
