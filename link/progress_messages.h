// The messages posted to a progress dialog. A transfer finds its dialog by
// the caption TRANSFER_PROGRESS_CAPTION (link/texts.h) and posts the bar's
// position, the start, end and range of a stretch, and the counts that move
// the bar through it; the file-build dialog takes the same messages.
#pragma once

#include <cstdint>

#include "platform/window_registry.h"

constexpr uint32_t WM_PROGRESS_POS = WM_USER + 100;
constexpr uint32_t WM_PROGRESS_START = WM_USER + 101;
constexpr uint32_t WM_PROGRESS_END = WM_USER + 102;
constexpr uint32_t WM_PROGRESS_RANGE = WM_USER + 103;
constexpr uint32_t WM_PROGRESS_COUNT = WM_USER + 104;
