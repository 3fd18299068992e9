// Real pauses multiplied by a scale, for the console probe's verbs that run
// the link or the web editor server against real peers faster (or slower)
// than real time.
#pragma once

#include <cstdint>
#include <string>

#include "platform/time_seam.h"

class ScaledTimeSeam : public ITimeSeam {
public:
    explicit ScaledTimeSeam(double scale) : m_scale(scale) {}
    void Sleep(uint32_t milliseconds) override;
    void PumpMessages() override { m_real.PumpMessages(); }

private:
    double m_scale;
    RealTimeSeam m_real;
};

// A finite decimal scale of 0 or more; false for any other text.
bool ParseTimeScale(const std::string& text, double& scale);
