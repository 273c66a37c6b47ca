/*
 * Builds and runs the dark panel that shows a batch plot's progress: a ring, three centred text
 * lines and a cancel button, all fed by setter calls from a controller held only weakly. Each
 * window adds itself to a file-wide list when constructed and leaves it when destroyed. present()
 * closes every other listed window before it centres, fronts and animates this one. A close made
 * through close() detaches the delegate first, while a close the user starts asks the controller,
 * or goes ahead when the controller is gone. linkProgressWindowIntoPlot hands the plot code a
 * factory that makes these windows.
 */
#include "panels/progress_window.h"

#include <utility>
#include <vector>

#include "graphics/color.h"
#include "graphics/font.h"
#include "panels/progress_ring.h"
#include "toolkit/application.h"
#include "toolkit/button.h"
#include "toolkit/event.h"
#include "toolkit/layer.h"
#include "toolkit/text_field.h"
#include "ui/application_panel.h"
#include "ui/localisation.h"

using graphics::Color;

namespace {

// Makes a centred label that starts with an empty string; frame, colour and truncation differ per
// line, and the text arrives later through the setters.
std::shared_ptr<toolkit::TextField> line(const toolkit::Rect& frame, const Color& color,
                                         graphics::LineBreakMode lineBreak) {
  auto label = toolkit::TextField::labelWithString("");
  label->setFrame(frame);
  label->setAlignment(graphics::TextAlignment::center);
  label->setTextColor(color);
  label->setLineBreakMode(lineBreak);
  return label;
}

// Every progress window that exists, the newest last. A finished job's window waits for its close timer; the
// next job's window takes its place at once, so that the window a user sees, and a script names, is the one its
// cancel reaches.
std::vector<QDLPrintProgressWindow*>& progressWindows() {
  // A function-local static, so it is built on first use; it holds raw pointers, so each window
  // has to leave it in its destructor before present() could reach a dead object.
  static std::vector<QDLPrintProgressWindow*> windows;
  return windows;
}

}  // namespace

// The controller is kept weak, so a window never keeps its controller alive.
QDLPrintProgressWindow::QDLPrintProgressWindow(std::weak_ptr<VexBatchPrintProgressController> controller)
    : controller_(std::move(controller)) {
  using namespace toolkit::window_style;
  // A 340 by 360 panel; the full-size content view lets the content reach under the transparent,
  // hidden title bar.
  panel_ = std::make_shared<QDLApplicationPanel>(toolkit::Rect{0, 0, 340, 360}, titled | closable | fullSizeContentView,
                                                 toolkit::BackingStore::buffered, false);
  panel_->setIdentifier("printProgress");
  panel_->setTitle(QDLT("Ferrolin 批打工具进度"));
  panel_->setTitlebarAppearsTransparent(true);
  panel_->setTitleVisibility(toolkit::TitleVisibility::hidden);
  panel_->setAppearance(graphics::Appearance::darkAqua);
  // The same colour goes on the panel and on the content's layer, so the title bar area and the
  // content look like one surface.
  const Color background = Color::grey(0.105, 1);
  panel_->setBackgroundColor(background);
  toolkit::View& content = *panel_->contentView();
  content.setWantsLayer(true);
  content.layer()->backgroundColor = background;
  QDLConfigureApplicationPanel(*panel_);
  // Closing hides the panel without releasing it; panel_ keeps it, and the destructor orders it
  // out again.
  panel_->setReleasedWhenClosed(false);
  panel_->setDelegate(this);

  // Centred across the 340-wide panel: 70 + 200 + 70 = 340; the labels use 24 + 292 + 24 = 340.
  ring_ = std::make_shared<QDLPrintProgressRing>(toolkit::Rect{70, 150, 200, 200});
  pageLabel_ = line({24, 117, 292, 26}, Color::white(), graphics::LineBreakMode::truncatingTail);
  pageLabel_->setIdentifier("printProgressStage");
  pageLabel_->setFont(graphics::Font::system(16, graphics::FontWeight::semibold));
  detailLabel_ = line({24, 87, 292, 20}, Color::grey(0.75), graphics::LineBreakMode::truncatingMiddle);
  completedLabel_ = line({24, 60, 292, 20}, Color::grey(0.6), graphics::LineBreakMode::truncatingTail);
  completedLabel_->setIdentifier("printProgressCompletedPages");

  // The window may outlive a click's way to its controller; a gone controller makes the click do nothing.
  cancelButton_ = toolkit::Button::buttonWithTitle(QDLT("取消打印"), [controller = controller_](toolkit::Control&) {
    if (const auto c = controller.lock()) c->cancelPrinting();
  });
  cancelButton_->setIdentifier("cancelPrinting");
  cancelButton_->setBezelStyle(toolkit::BezelStyle::push);
  // Also centred, 114 + 112 + 114 = 340; Escape presses the same button, so it reaches the same
  // weak controller.
  cancelButton_->setFrame({114, 14, 112, 32});
  cancelButton_->setKeyEquivalent(toolkit::key::escape);

  content.addSubview(ring_);
  content.addSubview(pageLabel_);
  content.addSubview(detailLabel_);
  content.addSubview(completedLabel_);
  content.addSubview(cancelButton_);
  // Registration comes last, once every subview exists, so present() on another window never finds
  // this one half built.
  progressWindows().push_back(this);
}

QDLPrintProgressWindow::~QDLPrintProgressWindow() {
  // Leaving the list first means no later present() can call close() on this object.
  std::erase(progressWindows(), this);
  // close() may already have cleared the delegate, so it is cleared here only when it still points
  // at this window.
  if (panel_->delegate() == this) panel_->setDelegate(nullptr);
  panel_->orderOut();
}

void QDLPrintProgressWindow::present() {
  // One job plots at a time: any other window is an earlier job's, finished.
  const std::vector<QDLPrintProgressWindow*> others = progressWindows();
  for (QDLPrintProgressWindow* other : others) {
    if (other != this) other->close();
  }
  panel_->center();
  // Brings the application forward even while another application is active, so the panel shows on
  // top.
  toolkit::Application::shared().activateIgnoringOtherApps(true);
  panel_->makeKeyAndOrderFront();
  ring_->startAnimating();
}

void QDLPrintProgressWindow::setStageText(const std::string& text) { pageLabel_->setStringValue(text); }

void QDLPrintProgressWindow::setDetailText(const std::string& text) { detailLabel_->setStringValue(text); }

void QDLPrintProgressWindow::setDetailToolTip(const std::string& text) { detailLabel_->setToolTip(text); }

void QDLPrintProgressWindow::setCompletedText(const std::string& text) { completedLabel_->setStringValue(text); }

void QDLPrintProgressWindow::setRingProgress(std::int64_t completed, std::int64_t total) {
  ring_->setCompleted(completed, total);
}

void QDLPrintProgressWindow::showRingSuccess() { ring_->showSuccess(); }

void QDLPrintProgressWindow::setCancelEnabled(bool enabled) { cancelButton_->setEnabled(enabled); }

void QDLPrintProgressWindow::display() { panel_->display(); }

void QDLPrintProgressWindow::flushLayers() { toolkit::Transaction::flush(); }

void QDLPrintProgressWindow::close() {
  // The delegate goes first, so this window's delegate methods are not called for the rest of the
  // close.
  panel_->setDelegate(nullptr);
  ring_->stopAnimating();
  panel_->orderOut();
  panel_->close();
}

// A gone controller cannot object, so the close is allowed.
bool QDLPrintProgressWindow::windowShouldClose(toolkit::Window&) {
  const auto controller = controller_.lock();
  return controller ? controller->windowShouldClose() : true;
}

void linkProgressWindowIntoPlot() {
  // Each call makes a new window that the caller owns through the returned unique_ptr.
  vexBatchSetProgressWindowMaker([](const std::weak_ptr<VexBatchPrintProgressController>& controller) {
    return std::make_unique<QDLPrintProgressWindow>(controller);
  });
}
