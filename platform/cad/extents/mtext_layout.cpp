#include "cad/extents/mtext_layout.h"

#include <algorithm>
#include <cmath>

namespace cad {
namespace {

// Lines follow each other 5/3 of their height apart at a spacing factor of 1.
constexpr double kLinePitch = 5.0 / 3.0;
// Columns past this many are a damaged file's.
constexpr int kMostColumns = 1000;
// A column's width, a gutter and a column's height are held to this many of the text's height: a frame past it
// would shrink every other thing on a sheet fitted to the extents to nothing.
constexpr double kMostFrameHeights = 1000;

// A frame size the host shows: positive and finite, at most kMostFrameHeights of the text's height; 0 for none.
double frameSize(double size, double textHeight) {
  if (!(size > 0) || !std::isfinite(size)) return 0;
  const double most = textHeight > 0 && std::isfinite(textHeight) ? kMostFrameHeights * textHeight : size;
  return std::min(size, most);
}

}  // namespace

double mtextColumnWidth(const MText& text) {
  const MText::Columns& columns = text.columns;
  if (columns.type != MText::ColumnType::none && columns.width > 0 && std::isfinite(columns.width)) {
    return frameSize(columns.width, text.textHeight);
  }
  return frameSize(text.width, text.textHeight);
}

double mtextLinePitch(const MText& text, double lineHeight, double textHeight) {
  const double factor = std::isfinite(text.lineSpacingFactor) ? std::clamp(text.lineSpacingFactor, 0.25, 4.0) : 1.0;
  // Exactly: every line at the text's own pitch, however tall its characters; at least: taller lines push apart.
  const double height = text.lineSpacingStyle == MText::kExactSpacing ? textHeight : lineHeight;
  return factor * kLinePitch * height;
}

MTextColumnLayout layOutMTextLines(const MText& text, const std::vector<MTextLineBox>& lines, double textHeight) {
  const MText::Columns& columns = text.columns;
  MTextColumnLayout out;
  out.columned = columns.type != MText::ColumnType::none;
  out.columnWidth = mtextColumnWidth(text);
  out.gutter = out.columned ? frameSize(columns.gutter, textHeight) : 0;

  // A static text has no more columns than it says, its last taking what is left.
  const auto columnHeight = [&](int c) {
    const double given = static_cast<std::size_t>(c) < columns.heights.size() ? columns.heights[c] : 0;
    return frameSize(given > 0 ? given : text.definedHeight, textHeight);
  };
  const int mostColumns = !out.columned                              ? 1
                          : columns.type == MText::ColumnType::fixed ? std::clamp(columns.count, 1, kMostColumns)
                                                                     : kMostColumns;
  int column = 0;
  double used = 0;
  bool columnEmpty = true;
  out.lines.reserve(lines.size());
  for (const MTextLineBox& line : lines) {
    if (line.newColumn && column + 1 < mostColumns) {
      ++column;
      used = 0;
      columnEmpty = true;
    }
    // A column's first baseline stands its line's height below the top.
    double step = columnEmpty ? line.height : mtextLinePitch(text, line.height, textHeight);
    const double limit = columnHeight(column);
    if (out.columned && !columnEmpty && limit > 0 && used + step > limit * 1.0001 && column + 1 < mostColumns) {
      ++column;
      used = 0;
      step = line.height;
    }
    used += step;
    out.lines.push_back({column, -used});
    columnEmpty = false;
    out.tallest = std::max(out.tallest, used);
  }

  out.frameHeight = out.tallest;
  if (out.columned) {
    out.count = std::max(column + 1, columns.type == MText::ColumnType::fixed ? mostColumns : 1);
    out.frameWidth = out.count * out.columnWidth + (out.count - 1) * out.gutter;
    for (int c = 0; c < out.count; ++c) out.frameHeight = std::max(out.frameHeight, columnHeight(c));
  } else {
    out.frameWidth = out.columnWidth;
  }
  return out;
}

std::optional<ParagraphAlignment> paragraphAlignment(std::wstring_view value) {
  std::optional<ParagraphAlignment> found;
  std::size_t at = 0;
  while (at <= value.size()) {
    std::size_t end = value.find(L',', at);
    if (end == std::wstring_view::npos) end = value.size();
    std::wstring_view item = value.substr(at, end - at);
    if (!item.empty() && item[0] == L'x') item.remove_prefix(1);
    if (item.size() >= 2 && item[0] == L'q') {
      switch (item[1]) {
        case L'l': case L'j': case L'd': found = ParagraphAlignment::left; break;
        case L'c': found = ParagraphAlignment::centre; break;
        case L'r': found = ParagraphAlignment::right; break;
        default: break;
      }
    }
    at = end + 1;
  }
  return found;
}

double mtextLineStart(const MTextColumnLayout& layout, int attachment, int column, double lineWidth, double widest,
                      std::optional<ParagraphAlignment> alignment) {
  const int across = attachment >= 1 && attachment <= 9 ? (attachment - 1) % 3 : 0;
  const auto fromSide = [&](double width) { return across == 0 ? 0 : across == 1 ? -width / 2 : -width; };
  double left = 0, width = 0;
  if (layout.columned) {
    left = fromSide(layout.frameWidth) + layout.columnLeft(column);
    width = layout.columnWidth;
  } else {
    width = layout.frameWidth > 0 ? layout.frameWidth : widest;
    left = fromSide(width);
  }
  const ParagraphAlignment side = alignment ? *alignment
                                  : across == 0 ? ParagraphAlignment::left
                                  : across == 1 ? ParagraphAlignment::centre
                                                : ParagraphAlignment::right;
  return side == ParagraphAlignment::left     ? left
         : side == ParagraphAlignment::centre ? left + (width - lineWidth) / 2
                                              : left + width - lineWidth;
}

}  // namespace cad
