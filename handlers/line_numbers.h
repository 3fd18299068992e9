// Line numbers of the per-line commands, and the uniqueness test of their
// value pairs over a range of lines.
//
// A line is one of the positions "101"-"156" and "201"-"248", numbered 1-104
// like its PortNumber. The parsers take a text position that already
// includes g_commandLong.
#pragma once

#include <cstdint>

#include "engine/terminal_line.h"

// The line of the three characters at `position`: "101"-"156" give 1-56,
// "201"-"248" give 57-104, "000" and "157"-"160" give 0 (no line, which
// every caller refuses); anything else gives FIELD_INVALID8.
uint8_t ParseLineNumber(const TerminalLine& line, unsigned position);

// As ParseLineNumber, but a line counts only as the first of a group of four
// positions ("101", "105", ... "153", "201", "205", ... "245"); every other
// valid position gives 0.
uint8_t ParseFirstLineOfFour(const TerminalLine& line, unsigned position);

// 1 when another line f (1-104, walked in position order) that is not exempt
// (PortFieldTable8B byte 0 not 99) collides with line j: a line below j when
// bits 4-0 of its byte 1 equal those of `byte1`; a line above j when they do
// and bits 4-0 of its byte 0 equal v. Else 0.
uint8_t RangePairUsedElsewhere(uint8_t j, uint8_t byte1, uint8_t v);
