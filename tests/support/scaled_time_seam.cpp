/*
 * Scales pauses before the real seam sleeps them, and parses the scale.
 */
#include "tests/support/scaled_time_seam.h"

#include <cmath>
#include <cstdlib>

void ScaledTimeSeam::Sleep(uint32_t milliseconds) {
    // Rounded to the nearest millisecond: 24 at 0.1 sleeps 2.
    m_real.Sleep(static_cast<uint32_t>(std::lround(milliseconds * m_scale)));
}

bool ParseTimeScale(const std::string& text, double& scale) {
    char* end = nullptr;
    scale = std::strtod(text.c_str(), &end);
    // strtod also reads "inf" and "nan".
    return !text.empty() && *end == '\0' && std::isfinite(scale) && scale >= 0;
}
