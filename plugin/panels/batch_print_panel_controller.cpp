/*
 * Builds and runs the full batch-print panel. The constructor restores the recognition settings
 * into the globals the scans read, and builds the window. It then makes the keyed controls and
 * hands them to a workspace view that lays them out. It also gives views identifiers for scripts,
 * and hooks up the status writer, the actions, the output path and the language notification.
 * Controls take their starting state from the panel settings. The destructor removes the observer,
 * the status writer, the table's data source and delegate and the window delegate before ordering
 * the window out. ensureBatchPrintPanel makes the one controller on first use.
 */
#include "panels/batch_print_panel_controller.h"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

#include "core/host_bridge.h"
#include "core/version.h"
#include "foundation/format.h"
#include "foundation/notification_center.h"
#include "graphics/color.h"
#include "graphics/font.h"
#include "panels/panel_settings.h"
#include "recognition/recognition_state.h"
#include "toolkit/beep.h"
#include "toolkit/button.h"
#include "toolkit/pop_up_button.h"
#include "toolkit/scroll_view.h"
#include "toolkit/segmented_control.h"
#include "toolkit/text_field.h"
#include "ui/application_panel.h"
#include "ui/compact_label.h"
#include "ui/localisation.h"
#include "ui/modern_button.h"
#include "ui/modern_metric.h"
#include "ui/path_field.h"

// Made by ensureBatchPrintPanel. Resetting it runs the destructor and its cleanup.
std::unique_ptr<VexBatchPrintPanelController> gBatchPrintPanelController;

namespace {

using graphics::Color;
using graphics::Font;
using graphics::SystemColor;
using Self = VexBatchPrintPanelController;

// Wraps a member function as a control action. It captures the raw controller pointer and ignores
// the control that fired.
toolkit::Control::Action act(Self* self, void (Self::*method)()) {
  // The controls live in the window, which lives no longer than the controller.
  return [self, method](toolkit::Control&) { (self->*method)(); };
}

// Recognition settings go into the globals the scans read. Only a designated layer is restored: picked frames
// and a frame block belong to one drawing.
void restoreRecognitionSettings() {
  // Both default to true when never stored.
  gBatchIncludeNonPlottableLayers = panelBoolSetting("Quodline.IncludeNonPlottableLayers", true);
  gBatchExcludeBlankRectangles = panelBoolSetting("Quodline.ExcludeBlankRectangles", true);
  const std::string layer = panelStringSetting("Quodline.FrameLayer", "");
  const std::wstring wideLayer = vexBatchWideString(layer);
  // A layer is restored only for stored mode 1 with a non-empty layer name. Stored mode 1 with an
  // empty layer restores nothing, and any other mode leaves the globals' mode as it was.
  if (panelIntegerSetting("Quodline.RecognitionMode", 0, INT64_MIN, INT64_MAX) == 1 && !wideLayer.empty()) {
    gBatchDesignatedFrameLayer = wideLayer;
    gBatchFrameRecognitionMode = VexBatchFrameRecognitionDesignatedLayer;
  }
}

// Labels are translated before they reach the control; selected sets the starting segment.
std::shared_ptr<toolkit::SegmentedControl> segments(std::initializer_list<const char*> labels,
                                                    toolkit::Control::Action action, long selected) {
  std::vector<std::string> texts;
  for (const char* label : labels) texts.push_back(QDLT(label));
  auto control = toolkit::SegmentedControl::withLabels(texts, std::move(action));
  control->setSelectedSegment(selected);
  return control;
}

std::shared_ptr<QDLCompactLabel> secondaryText(const std::string& text) {
  auto label = QDLCompactText(text);
  label->setTextColor(Color::named(SystemColor::secondaryLabel));
  return label;
}

// The box starts on or off as passed; its action runs on each click.
std::shared_ptr<toolkit::Button> checkbox(const char* title, bool on, toolkit::Control::Action action) {
  auto box = toolkit::Button::checkboxWithTitle(QDLT(title), std::move(action));
  box->setState(on ? toolkit::control_state::on : toolkit::control_state::off);
  return box;
}

}  // namespace

VexBatchPrintPanelController::VexBatchPrintPanelController() {
  // Must run before makeControls, because the two recognition checkboxes read these globals for
  // their starting state.
  restoreRecognitionSettings();
  buildWindow();
  QDLControls controls = makeControls();
  // A view keeps an identifier it already has; the others take their key in the map, so the filter
  // field becomes "filter".
  for (auto& [key, view] : controls) {
    if (view->identifier().empty()) view->setIdentifier(key);
  }
  workspace_ = std::make_shared<QDLModernWorkspace>(std::move(controls));
  // Fills the content view and resizes with it in both directions.
  workspace_->setFrame(panel_->contentView()->bounds());
  workspace_->setAutoresizingMask(toolkit::autoresizing::widthSizable | toolkit::autoresizing::heightSizable);
  panel_->contentView()->addSubview(workspace_);
  // These views are made by the workspace itself, so they are named here rather than through the
  // map.
  workspace_->advancedToggle()->setIdentifier("moreSettings");
  workspace_->editionMenu()->setIdentifier("edition");
  workspace_->languageSetting()->setIdentifier("language");
  workspace_->reverseScrollToggle()->setIdentifier("reverseScroll");
  // The sidebar's buttons, by the page each shows.
  for (const auto& button : workspace_->navigationButtons()) {
    // Tag 0 is home and tag 2 is settings; any other tag is taken as about.
    button->setIdentifier(button->tag() == 0 ? "homePage" : button->tag() == 2 ? "settingsPage" : "aboutPage");
  }
  // Scripts read the tiles as "tile1Value", "tile1Detail"… in the workspace's order.
  for (std::size_t i = 0; i < workspace_->metrics().size(); ++i) {
    const std::string tile = "tile" + std::to_string(i + 1);
    workspace_->metrics()[i]->valueLabel()->setIdentifier(tile + "Value");
    workspace_->metrics()[i]->detailLabel()->setIdentifier(tile + "Detail");
  }
  // The writer captures this; the destructor sets an empty writer before the label goes.
  vexBatchSetPanelStatusWriter([this](const std::string& text) { statusLabel_->setStringValue(text); });
  wireActions();
  // Runs after wireActions, once every control the path depends on exists.
  refreshResolvedOutputPath();
  // Registered with this as owner, so the destructor can remove every observer this controller
  // added in one call.
  foundation::NotificationCenter::defaultCenter().addObserver(
      QDLLanguageChanged, nullptr, [this](const foundation::Notification&) { languageChanged(); }, this);
}

VexBatchPrintPanelController::~VexBatchPrintPanelController() {
  foundation::NotificationCenter::defaultCenter().removeObserversOwnedBy(this);
  // Without this reset, a later status update would reach a label of the destroyed controller.
  vexBatchSetPanelStatusWriter({});
  // The table may never have been made; when it was, it is cut loose from this controller.
  if (table_) {
    table_->setDataSource(nullptr);
    table_->setDelegate(nullptr);
  }
  // The delegate is taken back only while it is still this controller.
  if (panel_->delegate() == this) panel_->setDelegate(nullptr);
  panel_->orderOut();
}

void VexBatchPrintPanelController::buildWindow() {
  using namespace toolkit::window_style;
  // A 1000×680 window at 180,70, created without deferring. The same size is set below as the
  // minimum content size.
  panel_ = std::make_shared<QDLApplicationPanel>(toolkit::Rect{180, 70, 1000, 680},
                                                 titled | closable | miniaturizable | resizable | fullSizeContentView,
                                                 toolkit::BackingStore::buffered, false);
  QDLConfigureApplicationPanel(*panel_);
  panel_->setIdentifier("batchPrintPanel");
  panel_->setTitle(foundation::format(QDLT("Ferrolin 批打工具 %@"), kQuodlVersion));
  panel_->setTitleVisibility(toolkit::TitleVisibility::hidden);
  panel_->setTitlebarAppearsTransparent(true);
  panel_->setTitlebarSeparatorStyle(toolkit::TitlebarSeparatorStyle::none);
  panel_->setMovableByWindowBackground(true);
  panel_->setWorksWhenModal(true);
  // Closing keeps the window object, which windowShouldClose never closes anyway.
  panel_->setReleasedWhenClosed(false);
  panel_->setContentMinSize({1000, 680});
  panel_->setAppearance(graphics::Appearance::aqua);
  // As delegate, this controller gets the close and resize calls below.
  panel_->setDelegate(this);
  // The window's place and size are saved and restored under this name.
  panel_->setFrameAutosaveName("QuodlinePanelCompactProV1");
}

QDLControls VexBatchPrintPanelController::makeControls() {
  QDLControls c;
  // Stores each button in the map under its key and returns it for further setup.
  auto modern = [&](const char* key, const char* title, toolkit::Control::Action action) {
    auto button = QDLModernButton::buttonWithTitle(QDLT(title), std::move(action));
    c[key] = button;
    return button;
  };
  // Actions that later work wires stay without one: the button shows, and pressing it does nothing.
  auto later = toolkit::Control::Action();

  // Members keep the views read again later, such as the heading for relocalising; the map holds
  // them all for the workspace.
  auto heading = QDLCompactText(QDLT("当前图纸布局"));
  heading->setFont(Font::boldSystem(18));
  headingLabel_ = heading;
  c["heading"] = heading;
  auto version = toolkit::TextField::labelWithString(kQuodlVersion);
  version->setFont(Font::system(12));
  version->setTextColor(Color::named(SystemColor::secondaryLabel));
  version->setAlignment(graphics::TextAlignment::right);
  c["version"] = version;

  // A stored 1 selects the second segment; any other stored value selects the first.
  sourceMode_ = segments({"布局", "模型图框"}, act(this, &Self::sourceModeChanged),
                         panelIntegerSetting("Quodline.SourceMode", 0, INT64_MIN, INT64_MAX) == 1 ? 1 : 0);
  sourceMode_->setSegmentStyle(toolkit::SegmentStyle::rounded);
  sourceMode_->setSegmentDistribution(toolkit::SegmentDistribution::fillEqually);
  c["source"] = sourceMode_;
  recognitionStatusLabel_ = secondaryText(QDLT("自动识别"));
  c["recognitionStatus"] = recognitionStatusLabel_;
  modern("automatic", "自动识别", later);
  modern("pickLayer", "选择图层", later);
  modern("pickBlock", "选择图块", later);
  modern("pickFrames", "点选范围", later);
  modern("range", "框选范围", later);
  modern("clearRange", "清除范围", later);
  // Starts from the global that restoreRecognitionSettings set just before.
  includeNonPlottableButton_ = checkbox("识别不可打印图层", gBatchIncludeNonPlottableLayers, later);
  c["nonplot"] = includeNonPlottableButton_;
  excludeBlankRectanglesButton_ = checkbox("排除空白矩形", gBatchExcludeBlankRectangles, later);
  c["blank"] = excludeBlankRectanglesButton_;

  std::vector<std::shared_ptr<QDLModernButton>> listButtons;
  // Also collects the list's buttons so that they all get the small size and 13-point font below.
  auto listButton = [&](const char* key, const char* title, toolkit::Control::Action action) {
    auto button = modern(key, title, std::move(action));
    listButtons.push_back(button);
    return button;
  };
  listButton("showRanges", "显示范围", later)->setToolTip(QDLT("用醒目矩形和对角 X 临时标出所有已勾选的打印区域"));
  listButton("add", "手动补框", later);
  filterField_ = std::make_shared<toolkit::SearchField>();
  filterField_->setPlaceholderString(QDLT("筛选页面名称、图层或纸张"));
  filterField_->setAction(act(this, &Self::filterChanged));
  c["filter"] = filterField_;
  // Scope, like source, maps any stored value but 1 to the first segment.
  layoutScope_ = segments({"当前布局", "全部布局"}, act(this, &Self::layoutScopeChanged),
                          panelIntegerSetting("Quodline.LayoutScope", 0, INT64_MIN, INT64_MAX) == 1 ? 1 : 0);
  c["scope"] = layoutScope_;
  sortMode_ = segments({"自然顺序", "反向", "按名称"}, act(this, &Self::sortModeChanged),
                       panelIntegerSetting("Quodline.SortMode", 0, 0, 2));
  c["sort"] = sortMode_;
  listButton("refresh", "重新扫描", later);
  listButton("all", "全选", act(this, &Self::selectAll));
  listButton("none", "全不选", act(this, &Self::selectNone));
  listButton("up", "上移", act(this, &Self::moveUp));
  listButton("down", "下移", act(this, &Self::moveDown));
  listButton("focus", "定位", later);
  listButton("remove", "移除", act(this, &Self::removeSelected));
  listButton("restore", "恢复", act(this, &Self::restoreRemoved));
  for (const auto& button : listButtons) {
    button->setControlSize(toolkit::ControlSize::small);
    button->setFont(Font::system(13));
  }

  // makeTable adds the table's views to the same map.
  makeTable(c);
  summaryLabel_ = secondaryText(QDLT("尚未扫描"));
  summaryLabel_->setLineBreakMode(graphics::LineBreakMode::truncatingTail);
  c["summary"] = summaryLabel_;

  // split drives both the output segment and whether the name template can be edited.
  const bool split = panelIntegerSetting("Quodline.OutputMode", 0, INT64_MIN, INT64_MAX) == 1;
  outputMode_ = segments({"合并为一个 PDF", "每页单独 PDF"}, later, split ? 1 : 0);
  outputMode_->setSegmentStyle(toolkit::SegmentStyle::rounded);
  outputMode_->setSegmentDistribution(toolkit::SegmentDistribution::fillEqually);
  c["outputMode"] = outputMode_;
  c["styleLabel"] = toolkit::TextField::labelWithString(QDLT("打印样式"));
  plotStyleMode_ = std::make_shared<toolkit::PopUpButton>(toolkit::Rect{}, false);
  c["style"] = plotStyleMode_;
  // Fills the style pop-up, so it must follow the pop-up's creation.
  reloadPlotStylesForActiveDrawing();
  c["pathLabel"] = toolkit::TextField::labelWithString(QDLT("输出位置"));
  outputLocationMode_ = std::make_shared<toolkit::PopUpButton>(toolkit::Rect{}, false);
  for (const char* item : {"源文件路径", "源文件路径/PDF", "桌面", "文稿", "下载", "其他路径"}) {
    outputLocationMode_->addItemWithTitle(QDLT(item));
  }
  const std::string savedPath = panelStringSetting("Quodline.OutputPath", "");
  // The fallback index is 1 without a saved path and 5, the last item, with one; so a path saved
  // without a stored mode opens on the other-path item.
  outputLocationMode_->selectItemAtIndex(
      panelIntegerSetting("Quodline.OutputLocationMode", savedPath.empty() ? 1 : 5, 0, 5));
  c["location"] = outputLocationMode_;
  outputPath_ = std::make_shared<QDLPathField>();
  outputPath_->setStringValue(savedPath);
  c["path"] = outputPath_;
  browseOutputButton_ = modern("browse", "选择…", later);
  c["nameLabel"] = toolkit::TextField::labelWithString(QDLT("拆分命名"));
  std::string templateText = panelStringSetting("Quodline.NameTemplate", "");
  // An empty stored template falls back to the default in the interface language.
  if (templateText.empty()) templateText = defaultNameTemplate();
  nameTemplate_ = toolkit::TextField::textFieldWithString(templateText);
  nameTemplate_->setPlaceholderString(QDLT("可用：{序号} {页面} {来源}"));
  nameTemplate_->setEnabled(split);
  c["name"] = nameTemplate_;
  c["paperLabel"] = toolkit::TextField::labelWithString(QDLT("批量纸张"));
  paperMode_ = std::make_shared<toolkit::PopUpButton>(toolkit::Rect{}, false);
  // Only the first item is translated; the paper sizes stay as written, so index 0 is automatic
  // and 1 to 5 are A4 to A0.
  for (const std::string& item : {QDLT("自动"), std::string("A4"), std::string("A3"), std::string("A2"),
                                  std::string("A1"), std::string("A0")}) {
    paperMode_->addItemWithTitle(item);
  }
  paperMode_->selectItemAtIndex(panelIntegerSetting("Quodline.PaperMode", 0, 0, 5));
  paperMode_->setAction(act(this, &Self::paperModeChanged));
  c["paper"] = paperMode_;
  modern("applyPaper", "应用到选中项", act(this, &Self::applyPaperToSelectedRows))
      ->setToolTip(QDLT("只修改表格中高亮选中的页面；未选中的页面保持原纸张"));
  c["scaleLabel"] = toolkit::TextField::labelWithString(QDLT("缩放比例"));
  contentScalePercentField_ = toolkit::TextField::textFieldWithString("");
  contentScalePercentField_->setAlignment(graphics::TextAlignment::right);
  auto formatter = std::make_shared<toolkit::IntegerFormatter>();
  // The formatter limits typed values to 1 through 100, matching the stored value's bounds below.
  formatter->minimum = 1;
  formatter->maximum = 100;
  contentScalePercentField_->setFormatter(formatter);
  contentScalePercentField_->setToolTip(QDLT("输入 1～99 可整体缩小画面；100 表示不缩放，无需输入百分号"));
  contentScalePercentField_->setIntegerValue(panelIntegerSetting("Quodline.ContentScalePercent", 100, 1, 100));
  contentScalePercentField_->setAction(act(this, &Self::contentScalePercentChanged));
  c["scale"] = contentScalePercentField_;
  c["percent"] = toolkit::TextField::labelWithString("%");
  modern("applyScale", "应用", act(this, &Self::applyScaleToSelectedRows))
      ->setToolTip(QDLL("将比例应用到高亮选中的页面", "Apply scale to highlighted sheets", "將比例套用到反白選取的頁面"));
  overwriteButton_ = checkbox("允许覆盖同名文件", panelBoolSetting("Quodline.Overwrite", false), later);
  c["overwrite"] = overwriteButton_;

  // Three lines: a reason, the path it names cut in its middle, and what the user can do next all show.
  auto status = QDLWrappingText(QDLT("不会修改或保存 DWG；打印设置只在内存中使用。"));
  status->setTextColor(Color::named(SystemColor::secondaryLabel));
  statusLabel_ = status;
  c["status"] = statusLabel_;
  previewButton_ = modern("preview", "预览选中页", later);
  previewButton_->setToolTip(QDLT("按真实打印参数生成一页临时 PDF，不写入正式输出目录"));
  preflightButton_ = modern("preflight", "任务预检", later);
  auto diagnostics = modern("diagnostics", "导出识别诊断", later);
  // Command-D runs the diagnostics export from the keyboard.
  diagnostics->setKeyEquivalent("d");
  diagnostics->setKeyEquivalentModifierMask(toolkit::modifier::command);
  diagnostics->setToolTip(QDLT("导出识别诊断（⌘D）"));
  resumeButton_ = modern("resume", "继续未完成任务", later);
  resumeButton_->setToolTip(QDLT("恢复取消、失败或 CAD 关闭前保存的任务"));
  // Starts disabled whatever is stored.
  resumeButton_->setEnabled(false);
  auto diagnosticsLine = secondaryText(QDLT("识别诊断：尚未扫描（悬停可查看完整内容）"));
  diagnosticsLine->setFont(Font::system(11));
  diagnosticsLabel_ = diagnosticsLine;
  c["diagnosticsStatus"] = diagnosticsLine;
  exportButton_ = modern("export", "开始输出 PDF", later);
  exportButton_->setBezelStyle(toolkit::BezelStyle::push);
  // The Return key presses the export button.
  exportButton_->setKeyEquivalent("\r");
  auto command = modern("command", "修改启动命令", later);
  command->setToolTip(QDLT("启动命令"));
  command->setBezelStyle(toolkit::BezelStyle::push);
  modern("update", "检查更新", later);
  modern("lite", "切换到精简版", later);
  modern("files", "多文件 / 文件夹…", later);
  modern("uninstall", "卸载插件…", later)->setToolTip(QDLT("打开独立卸载器；保存图纸并退出 CAD 后确认卸载"));
  return c;
}

// The Chinese default, or the English one, by the interface language.
std::string VexBatchPrintPanelController::defaultNameTemplate() { return QDLL("{序号}-{页面}", "{index}-{page}"); }

// The window's walk relocalises the texts it knows; the lines composed here from counts, the rows' own texts (the
// table's cells are made from them again, the highlight kept), the status line, and a default name template the
// user never changed, are composed again in the new language.
void VexBatchPrintPanelController::languageChanged() {
  updateRecognitionStatus();
  // Removed rows are recomposed as well, so a restore shows them in the new language.
  for (const VexBatchPrintRows* rows : {&allRows_, &removedRows_}) {
    for (const auto& row : *rows) vexBatchComposeRowTexts(*row);
  }
  // The highlight is taken before applyFilterAndSort rebuilds rows_.
  const VexBatchPrintRows highlighted = highlightedRows();
  applyFilterAndSort();
  std::set<long> again;
  for (const auto& row : highlighted) {
    // Rows are found again by identity in the new rows_; a row now filtered out drops from the
    // highlight.
    if (const auto it = std::find(rows_.begin(), rows_.end(), row); it != rows_.end()) again.insert(it - rows_.begin());
  }
  // Replaces the selection rather than extending it.
  table_->selectRowIndexes(again, false);
  headingLabel_->setStringValue(QDLRelocalized(headingLabel_->stringValue()));
  statusLabel_->setStringValue(QDLRelocalized(statusLabel_->stringValue()));
  // A stored template, or one being typed, belongs to the user and stays as it is.
  if (!panelStringSetting("Quodline.NameTemplate", "").empty() || nameTemplate_->isEditing()) return;
  const std::string shown = nameTemplate_->stringValue();
  // Only a shown default in any of the three languages is replaced, so a template the user edited
  // but never stored also stays.
  for (const std::string& other :
       {std::string("{序号}-{页面}"), std::string("{index}-{page}"), QDLTraditional("{序号}-{页面}")}) {
    if (shown == other) nameTemplate_->setStringValue(defaultNameTemplate());
  }
}

// The close button only hides: false keeps the window, and with it the controller, for the next
// show.
bool VexBatchPrintPanelController::windowShouldClose(toolkit::Window& window) {
  window.orderOut();
  return false;
}

// The fit reads the table's clip view, which the window's layout sizes: laid out first, the widths follow the
// new size rather than the old one.
void VexBatchPrintPanelController::windowDidResize(toolkit::Window& window) {
  // Without this layout, the column fit would read the clip view's old size.
  window.layoutIfNeeded();
  updateTableColumnWidths();
}

void VexBatchPrintPanelController::showStatus(const std::string& text) { statusLabel_->setStringValue(text); }

// A refusal is a status line plus the system beep.
void VexBatchPrintPanelController::refuse(const std::string& text) {
  showStatus(text);
  toolkit::beep();
}

VexBatchPrintPanelController& ensureBatchPrintPanel() {
  // Created once; later calls return the same controller until gBatchPrintPanelController is
  // reset.
  if (!gBatchPrintPanelController) gBatchPrintPanelController = std::make_unique<VexBatchPrintPanelController>();
  return *gBatchPrintPanelController;
}
