// Small statistics over samples.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace bench {

// The value at fraction `p` (0..1) of the sorted samples, by nearest rank.
inline double Percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return NAN;
  std::sort(samples.begin(), samples.end());
  const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(samples.size())));
  return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

inline double Median(const std::vector<double>& samples) {
  if (samples.empty()) return NAN;
  std::vector<double> sorted = samples;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t n = sorted.size();
  return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

inline double Largest(const std::vector<double>& samples) {
  return samples.empty() ? NAN : *std::max_element(samples.begin(), samples.end());
}

}  // namespace bench
