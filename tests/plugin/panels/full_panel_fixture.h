/*
 * Gives each panel test a fresh recognition state and a private plot-style folder. That folder is
 * named to the host through the PrinterStyleSheetDir setting and holds two colour-dependent (.ctb)
 * tables and two named (.stb) tables. TearDown shuts the full panel and resets recognition state
 * before the base fixture tears down, the reverse of SetUp. The static helpers load DXF samples
 * into the document manager, reach the one panel controller, read rows back as plain strings and
 * drive controls through their user-facing entry points, so tests exercise the same paths a click
 * or keystroke would.
 */
#pragma once
// The full panel in this process: the sample drawings opened in the stand-in host, plot-style tables in a
// private folder, and helpers that act on the panel as a person would (typing, choosing, highlighting rows).

#include <memory>
#include <string>
#include <vector>

#include "cad/base/result_buffer.h"
#include "cad/commands/environment.h"
#include "cad/commands/sysvars.h"
#include "cad/documents/doc_manager.h"
#include "cad/dxf/dxf_reader.h"
#include "cad/plot/plot_style_table.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "panels/batch_print_panel_controller.h"
#include "panels_fixture.h"
#include "recognition/recognition_state.h"
#include "toolkit/segmented_control.h"
#include "toolkit/text_field.h"
#include "ui/application_panel.h"
#include "ui/modern_button.h"
#include "ui/path_field.h"

namespace panels_test {

// Both paths are built from the QUODL_SAMPLES macro, so the sample folder is fixed when the tests
// are compiled.
inline const std::string kLayoutsSample = std::string(QUODL_SAMPLES) + "/layouts-frames.dxf";
inline const std::string kModelSample = std::string(QUODL_SAMPLES) + "/model-a1-grid-1to100.dxf";

class FullPanelTest : public PanelsTest {
 protected:
  void SetUp() override {
    PanelsTest::SetUp();
    // Resetting first means a test never starts with recognition state left behind by an earlier
    // test in the same process.
    vexBatchResetRecognitionStateForTesting();
    styles_ = folder_ / "Plot Styles";
    ASSERT_TRUE(foundation::createDirectory(styles_, true));
    // The host reads style tables from this setting, so every table written by addStyleTable lands
    // where the panel looks; anything but RTNORM stops the test here.
    ASSERT_EQ(cad::acedSetEnv(L"PrinterStyleSheetDir", foundation::wideFromUtf8Lossy(styles_).c_str()), cad::RTNORM);
    for (const char* name : {"acad.ctb", "monochrome.ctb", "monochrome.stb", "acad.stb"}) addStyleTable(name);
  }

  void TearDown() override {
    // The panel is shut before recognition state is reset, and both happen before the base
    // fixture's own teardown.
    vexBatchFullPanelShutdown();
    vexBatchResetRecognitionStateForTesting();
    PanelsTest::TearDown();
  }

  void addStyleTable(const std::string& name) const {
    // The extension alone picks the kind: "acad.stb" gives a named table, "monochrome.ctb" a
    // colour-dependent one.
    const bool named = name.ends_with(".stb");
    const cad::PlotStyleTable table =
        named ? cad::PlotStyleTable::named(L"test") : cad::PlotStyleTable::colorDependent(L"test");
    ASSERT_TRUE(cad::writePlotStyleTable(table, styles_ + "/" + name));
  }

  // Throws std::runtime_error carrying the path and the reader's error when no database comes
  // back. When no name is given, the path widened from UTF-8 is used both as the database filename
  // and as the document name. The database is moved into the document manager, and the returned
  // pointer refers to the manager's document.
  static cad::Document* open(const std::string& path, const std::wstring& name = {}) {
    cad::DxfReadResult read = cad::readDxfFile(path);
    if (read.database == nullptr) throw std::runtime_error(path + ": " + read.error);
    const std::wstring file = name.empty() ? foundation::wideFromUtf8Lossy(path) : name;
    read.database->filename = file;
    return cad::docManager().addDocument(std::move(read.database), file);
  }

  static VexBatchPrintPanelController& panel() { return ensureBatchPrintPanel(); }

  // The panel shown as DUZOZARED shows it.
  static VexBatchPrintPanelController& shown() {
    vexBatchFullPanelShow(true);
    return panel();
  }

  static std::vector<std::string> names(const VexBatchPrintRows& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row->layoutName);
    return out;
  }
  static std::vector<std::string> papers(const VexBatchPrintRows& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row->paperName);
    return out;
  }

  static void choose(toolkit::SegmentedControl& control, long segment) {
    ASSERT_TRUE(control.userSelectSegment(segment));
  }
  // Commits only if the field is still editing after typing, so a field that ended editing by
  // itself is not committed a second time.
  static void type(toolkit::TextField& field, const std::string& text) {
    field.userType(text);
    if (field.isEditing()) field.userCommit();
  }
  // Changes the table's highlight only; the rows' printed tick (selected) is left alone.
  static void highlight(std::set<long> rows) { panel().table()->selectRowIndexes(rows, false); }

  std::string styles_;
};

}  // namespace panels_test
