/*
 * Labels that put their whole value in the tooltip and cut a too-wide value in the middle of its
 * path. The compact kind draws one line; the wrapping kind draws as many lines as its height
 * holds.
 */
#include "ui/compact_label.h"

#include <algorithm>
#include <cmath>

#include "ui/path_cut.h"

toolkit::Size QDLCompactLabel::intrinsicContentSize() const {
  return {toolkit::kNoIntrinsicMetric, TextField::intrinsicContentSize().height};
}

void QDLCompactLabel::setStringValue(const std::string& text) {
  TextField::setStringValue(text);
  setToolTip(text);
}

std::string QDLCompactLabel::drawnText(const graphics::TextMeasurer& measurer, double width) const {
  return QDLCutInPath(stringValue(), font(), width, measurer);
}

std::string QDLWrappingLabel::drawnText(const graphics::TextMeasurer& measurer, double width) const {
  const double lineHeight = std::max(1.0, std::ceil(font().lineHeight()));
  // Example: a 40-point-high label with a 15.2-point line height rounds that up to 16 and gets
  // floor(40 / 16) = 2 lines.
  const auto lines = static_cast<std::size_t>(std::max(1.0, std::floor(bounds().height() / lineHeight)));
  return QDLCutInPathToLines(stringValue(), font(), width, lines, measurer);
}

namespace {

template <class Label>
std::shared_ptr<Label> compactText(const std::string& text) {
  auto label = std::make_shared<Label>();
  label->setEditable(false);
  label->setSelectable(true);
  label->setBordered(false);
  label->setDrawsBackground(false);
  label->setUsesSingleLineMode(true);
  label->setScrollable(false);
  label->setLineBreakMode(graphics::LineBreakMode::truncatingTail);
  // Set after the flags; the override also sets the tooltip.
  label->setStringValue(text);
  label->setContentCompressionResistancePriority(250, toolkit::Orientation::horizontal);
  label->setContentHuggingPriority(250, toolkit::Orientation::horizontal);
  return label;
}

}  // namespace

std::shared_ptr<QDLCompactLabel> QDLCompactText(const std::string& text) { return compactText<QDLCompactLabel>(text); }

std::shared_ptr<QDLWrappingLabel> QDLWrappingText(const std::string& text) {
  auto label = compactText<QDLWrappingLabel>(text);
  // Reverses the single-line and tail-truncation settings compactText made.
  label->setUsesSingleLineMode(false);
  label->setLineBreakMode(graphics::LineBreakMode::wordWrap);
  return label;
}
