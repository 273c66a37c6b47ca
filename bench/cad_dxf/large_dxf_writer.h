#pragma once
// Writes a large R2000 DXF drawing like a real plan: title-block frames as block references in model space
// with attributes, lines, polylines, circles and texts around them, and twelve paper layouts of one to three
// viewports on parts of the plan.

#include <cstddef>
#include <cstdint>
#include <string>

// Writes at least `minimumBytes`; returns the size written, 0 on failure.
std::uintmax_t writeLargeDxf(const std::string& path, std::uintmax_t minimumBytes);

// Writes a drawing of `layouts` paper layouts, each an A3 sheet with one viewport onto the same `modelLines`
// lines of model space; returns the size written, 0 on failure.
std::uintmax_t writeLayoutsDxf(const std::string& path, std::size_t layouts, std::size_t modelLines);
