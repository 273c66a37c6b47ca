/*
 * Forwards each panel request from core to callbacks installed by setPanelHandoffs. Through them
 * core can show, hide, close and feed the full panel, the compact panel and the return window
 * without depending on their code. Each forwarder checks its callback first. With no callback, an
 * action does nothing, a query answers false and a window lookup returns null. All callbacks live
 * in one static set, so each install replaces the whole set.
 */
#include "core/panel_handoffs.h"

#include <utility>

namespace {

// The function-local static is built on first use, so it exists, empty, before any install.
PanelHandoffs& installedHandoffs() {
  static PanelHandoffs instance;
  return instance;
}

}  // namespace

// The whole set is replaced: a callback left empty in the new set removes the old one.
void setPanelHandoffs(PanelHandoffs handoffs) { installedHandoffs() = std::move(handoffs); }

void showFullPanel(bool followSpace) {
  if (installedHandoffs().showFull) installedHandoffs().showFull(followSpace);
}

void hideFullPanel() {
  if (installedHandoffs().hideFull) installedHandoffs().hideFull();
}

// Answers false when no callback is installed; otherwise it answers what the callback returns.
bool fullPanelVisible() { return installedHandoffs().fullVisible && installedHandoffs().fullVisible(); }

void showFullPanelHome() {
  if (installedHandoffs().showFullHome) installedHandoffs().showFullHome();
}

void closeFullPanel() {
  if (installedHandoffs().closeFull) installedHandoffs().closeFull();
}

toolkit::Panel* fullPanelWindow() {
  return installedHandoffs().fullWindow ? installedHandoffs().fullWindow() : nullptr;
}

toolkit::Panel* litePanelWindow() {
  return installedHandoffs().liteWindow ? installedHandoffs().liteWindow() : nullptr;
}

void hideLitePanel() {
  if (installedHandoffs().hideLite) installedHandoffs().hideLite();
}

bool litePanelVisible() { return installedHandoffs().liteVisible && installedHandoffs().liteVisible(); }

void closeLitePanel() {
  if (installedHandoffs().closeLite) installedHandoffs().closeLite();
}

void showLitePanel() {
  if (installedHandoffs().showLite) installedHandoffs().showLite();
}

void saveLiteRange(const PickedRange& range) {
  if (installedHandoffs().saveLiteRange) installedHandoffs().saveLiteRange(range);
}

void prepareLiteRangeTargets() {
  if (installedHandoffs().prepareLiteRangeTargets) installedHandoffs().prepareLiteRangeTargets();
}

// The six values are forwarded unchanged, in the order the caller gave them.
void addManualFrameToPanel(VexBatchPrintSource source, const std::string& layoutName, double minX, double minY,
                           double maxX, double maxY) {
  if (installedHandoffs().addManualFrame)
    installedHandoffs().addManualFrame(source, layoutName, minX, minY, maxX, maxY);
}

void showReturnWindow() {
  if (installedHandoffs().showReturn) installedHandoffs().showReturn();
}

void showReturnWindowWithMessage(const std::optional<std::string>& title, const std::optional<std::string>& message) {
  if (installedHandoffs().showReturnWithMessage) installedHandoffs().showReturnWithMessage(title, message);
}

// Answers false when no callback is installed, as the visibility queries do.
bool returnWindowLeadsToLite() { return installedHandoffs().returnToLite && installedHandoffs().returnToLite(); }

void hideReturnWindow() {
  if (installedHandoffs().hideReturn) installedHandoffs().hideReturn();
}

void closeReturnWindow() {
  if (installedHandoffs().closeReturn) installedHandoffs().closeReturn();
}
