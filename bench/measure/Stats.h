// Summaries of repeated figures. NaN values (a figure a run could not give) are left out;
// an empty set gives NaN.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Stats {

inline std::vector<double> finite(const std::vector<double> &v)
{
    std::vector<double> out;
    for (double x : v)
        if (std::isfinite(x))
            out.push_back(x);
    return out;
}

// p in 0 .. 100, linear between the nearest ranks.
inline double percentile(const std::vector<double> &values, double p)
{
    std::vector<double> v = finite(values);
    if (v.empty())
        return std::numeric_limits<double>::quiet_NaN();
    std::sort(v.begin(), v.end());
    const double at = p / 100.0 * (v.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(at));
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (at - lo);
}

inline double median(const std::vector<double> &v)
{
    return percentile(v, 50.0);
}

inline double maximum(const std::vector<double> &values)
{
    const std::vector<double> v = finite(values);
    return v.empty() ? std::numeric_limits<double>::quiet_NaN()
                     : *std::max_element(v.begin(), v.end());
}

inline double mean(const std::vector<double> &values)
{
    const std::vector<double> v = finite(values);
    if (v.empty())
        return std::numeric_limits<double>::quiet_NaN();
    double sum = 0;
    for (double x : v)
        sum += x;
    return sum / v.size();
}

inline std::vector<double> absolute(std::vector<double> v)
{
    for (double &x : v)
        x = std::fabs(x);
    return v;
}

} // namespace Stats
