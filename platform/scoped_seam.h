// Installs a setting of a seam for the lifetime of an object and puts the
// previous one back afterwards. `Install` is the seam's setter: it puts its
// argument in place and answers the setting it replaced.
//
//     using ScopedTimeSeam = ScopedSeam<ITimeSeam*, SetTimeSeam>;
//     ScopedTimeSeam installed(&fake);
#pragma once

template <typename Setting, Setting (*Install)(Setting)>
class ScopedSeam {
public:
    explicit ScopedSeam(Setting setting) : m_previous(Install(setting)) {}
    ~ScopedSeam() { Install(m_previous); }
    ScopedSeam(const ScopedSeam&) = delete;
    ScopedSeam& operator=(const ScopedSeam&) = delete;

private:
    Setting m_previous;
};
