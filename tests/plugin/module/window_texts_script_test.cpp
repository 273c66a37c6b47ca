// What the windows say in cadhost, as a user meets them, in each interface language: a queue row cancelled from
// the progress window, the compact panel with and without a drawing, the preflight's failing check, the full
// panel and its sheet table after a live language switch, the full panel with no drawing, Remove and Restore, a
// typed block pick, Stop queue, a second export's cancel, a refused scale, a failed manual frame, and counts of
// one. Renderings go into the build tree, to be looked at.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "foundation/files.h"
#include "panel_script_fixture.h"
#include "small_volume.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

const std::string kLayouts = std::string(QUODL_SAMPLES) + "/layouts-frames.dxf";
const std::string kChinese = std::string(QUODL_SAMPLES) + "/chinese-layouts.dxf";

class WindowTextsScriptTest : public PanelScriptTest {
 protected:
  void SetUp() override {
    createFolders({".config/quodline/defaults", ".config/quodline-host", "tmp", "data", "out", "styles", "drawings"});
    ASSERT_TRUE(foundation::createDirectory(renderings_, true));
    keepHostStylesInHome();
    modules_ = {bundledModule()};
    environment_ = {{"XDG_RUNTIME_DIR", home_ / "run"}, {"LANG", "C.UTF-8"}, {"LANGUAGE", ""}, {"LC_ALL", ""}};
    failures_ = {"has no item", "There is no segment", "Queued work failed"};
  }

  // The interface language and `more` ("key": value, …) as the user's stored settings.
  void writeDefaults(const std::string& language, const std::string& more = "") const {
    PanelScriptTest::writeDefaults(R"({"Quodline.Language": ")" + language + "\"" + (more.empty() ? "" : ", " + more) +
                                   "}");
  }

  static bool has(const CadhostRun& r, const std::string& text) { return r.output.find(text) != std::string::npos; }

  // The text a view showed, read with "@read WINDOW VIEW": the line after "VIEW: ", the n-th such read.
  static std::string readLine(const CadhostRun& r, const std::string& view, int nth = 1) {
    std::size_t at = std::string::npos;
    for (int i = 0; i < nth; ++i) {
      at = r.output.find("\n" + view + ": ", at == std::string::npos ? 0 : at + 1);
      if (at == std::string::npos) return "(not read)";
    }
    const std::size_t start = at + view.size() + 3;
    return r.output.substr(start, r.output.find('\n', start) - start);
  }

  std::string png(const std::string& name) const {
    std::cout << "[ window texts ] " << renderings_ + "/" + name + ".png\n";
    return renderings_ + "/" + name + ".png";
  }

  const std::string renderings_ = std::string(QUODL_RENDERINGS_DIR) + "/window-texts";
};

const struct Language {
  const char* code;
  const char* name;  // for the renderings' names
} kLanguages[] = {{"en", "en"}, {"zh", "zh-Hans"}, {"zh-Hant", "zh-Hant"}};

// Cancelled from the progress window, the row says so and that the queue stopped, in the interface language: never
// the pipeline's promise that a job was kept, which only the full panel keeps.
TEST_F(WindowTextsScriptTest, AQueueRowCancelledFromTheProgressWindowSaysSoInTheInterfaceLanguage) {
  fs::copy_file(kLayouts, home_ / "drawings/plan.dwg");
  const std::string expected[] = {"Cancelled | Cancelled in the progress window; the queue stopped.",
                                  "已取消 | 已在进度窗口取消；队列已停止。", "已取消 | 已在進度窗口取消；隊列已停止。"};
  for (std::size_t i = 0; i < std::size(kLanguages); ++i) {
    SCOPED_TRACE(kLanguages[i].code);
    writeDefaults(kLanguages[i].code);
    const CadhostRun r = run("DUZOZAREDFILES\n@file \"" + home_ / "drawings" +
                                 "\"\n@click fileQueuePanel addFolder\nDELAY\n1500\n"
                                 "@wait fileQueuePanel queueTable plan.dwg\n@file \"" +
                                 home_ / "out" +
                                 "\"\n@click fileQueuePanel chooseOutput\n@click fileQueuePanel startButton\n"
                                 "@click printProgress cancelPrinting\nDELAY\n0\n@read fileQueuePanel queueTable\n"
                                 "@render fileQueuePanel \"" +
                                 png(std::string("queue-cancelled-") + kLanguages[i].name) + "\"\nQUIT\n",
                             {kLayouts});
    expectEveryLineWorked(r);
    EXPECT_NE(readLine(r, "row 1").find(expected[i]), std::string::npos) << readLine(r, "row 1");
    EXPECT_FALSE(has(r, "任务已保留")) << r.output;
  }
}

// With no drawing the compact export says so (the command's reason, the panel's line), never that the plot
// style is missing; after an export, the panel and the command line say where the PDFs are.
TEST_F(WindowTextsScriptTest, TheCompactPanelSaysWhyItCannotExportAndWhereItsPdfsWent) {
  const struct {
    const char* noDrawing;
    const char* complete;
  } said[] = {{"Open a drawing to export its sheets.", "Export complete: "},
              {"打开图纸后即可输出。", "输出完成："},
              {"開啟圖紙後即可輸出。", "輸出完成："}};
  for (std::size_t i = 0; i < std::size(kLanguages); ++i) {
    SCOPED_TRACE(kLanguages[i].code);
    writeDefaults(kLanguages[i].code);
    const std::string name = kLanguages[i].name;
    const CadhostRun none =
        run("DUZOZAREDLITEEXEC\nDUZOZAREDLITE\n@click batchPrintLite output\n"
            "@read batchPrintLite status\n@render batchPrintLite \"" +
                png("compact-no-drawing-" + name) + "\"\nQUIT\n",
            {});
    expectEveryLineWorked(none);
    EXPECT_TRUE(has(none, "DUZOZAREDLITEEXEC=FAIL error=No drawing is open\n")) << none.output;
    EXPECT_FALSE(has(none, "Plot style")) << none.output;
    EXPECT_EQ(readLine(none, "status"), said[i].noDrawing);

    const std::string out = home_ / ("out/" + name);
    ASSERT_TRUE(foundation::createDirectory(out, true));
    const CadhostRun done = run("CTAB\nA3 Block\nDUZOZAREDLITE\n@file \"" + out +
                                    "\"\n@click batchPrintLite output\nDELAY\n0\n@read batchPrintLite status\n"
                                    "@render batchPrintLite \"" +
                                    png("compact-done-" + name) + "\"\nQUIT\n",
                                {kLayouts});
    expectEveryLineWorked(done);
    const std::vector<std::string> written = folderEntries(out);
    ASSERT_EQ(written.size(), 1u);
    const std::string folder = out + "/" + written.front();
    ASSERT_TRUE(foundation::isDirectory(folder)) << folder;
    EXPECT_EQ(readLine(done, "status"), said[i].complete + folder);
    EXPECT_TRUE(has(done, "\n" + std::string(said[i].complete) + folder + "\nDUZOZAREDLITEEXEC=PASS")) << done.output;
  }
}

// The status line is one line cut at its end: a failed preflight names its first issue there, and only the
// issues that hold are listed (a file in the folder's place is not also "writable").
TEST_F(WindowTextsScriptTest, AFailedPreflightNamesTheIssueAndListsOnlyWhatHolds) {
  ASSERT_TRUE(foundation::writeFileAtomically(home_ / "out/PDF", "not a folder"));
  ASSERT_TRUE(foundation::writeFileAtomically(home_ / "styles/monochrome.ctb",
                                              "PIAFILEVERSION_2.0,CTBVER1,compress\r\npmzlibcodec"));
  const std::string inFile = R"("Quodline.OutputPath": ")" + home_ / "out/PDF" +
                             R"(", "Quodline.OutputLocationMode": 5, "Quodline.OutputMode": 1)";
  const struct {
    const char* what;
    const char* language;
    std::string more;
    std::string status;
  } cases[] = {
      {"file in the folder's place", "en", inFile, "Preflight failed: Destination is not a folder. Job not submitted."},
      {"and a damaged style", "en", inFile + R"(, "Quodline.PlotStyle": "monochrome.ctb")",
       "Preflight failed: Plot style monochrome.ctb cannot be read: "},
      {"in Chinese", "zh", inFile, "预检失败：输出位置不是文件夹。任务未提交。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeDefaults(c.language, c.more);
    const std::string style =
        c.more.find("monochrome") != std::string::npos ? "@wait batchPrintPanel style monochrome.ctb\n" : "";
    const CadhostRun r = run("QUODL\n@choose batchPrintPanel scope \"#2\"\n" + style +
                                 "@click batchPrintPanel preflight\n"
                                 "@alert \"#1\"\n@read batchPrintPanel status\n@click batchPrintPanel export\n"
                                 "@read batchPrintPanel status\nQUIT\n",
                             {kLayouts});
    expectEveryLineWorked(r);
    EXPECT_EQ(readLine(r, "status", 1).rfind(c.status, 0), 0u) << readLine(r, "status", 1);
    EXPECT_EQ(readLine(r, "status", 2), readLine(r, "status", 1)) << "Export runs the same preflight";
    if (c.more.find("monochrome") != std::string::npos) {
      EXPECT_TRUE(readLine(r, "status").ends_with(". 1 more issue must be fixed; job not submitted."))
          << readLine(r, "status");
    }
    EXPECT_TRUE(has(r, "(beep)")) << r.output;
    EXPECT_FALSE(has(r, "writable")) << r.output;
    EXPECT_FALSE(has(r, "可写")) << r.output;
    EXPECT_FALSE(has(r, "DUZOZAREDEXEC")) << "nothing was queued";
  }
  EXPECT_EQ(folderEntries(home_ / "out"), std::vector<std::string>{"PDF"});
}

TEST_F(WindowTextsScriptTest, APreflightIntoAReadOnlyFolderSaysSo) {
  SmallVolume volume(home_ / "out/site", 1 << 20);
  SKIP_UNLESS_MOUNTED(volume);
  ASSERT_TRUE(volume.setReadOnly(true));
  writeDefaults("en", R"("Quodline.OutputPath": ")" + volume.path() +
                          R"(", "Quodline.OutputLocationMode": 5, "Quodline.OutputMode": 1)");
  const CadhostRun r =
      run("QUODL\n@choose batchPrintPanel scope \"#2\"\n@click batchPrintPanel export\n"
          "@read batchPrintPanel status\nQUIT\n",
          {kLayouts});
  expectEveryLineWorked(r);
  EXPECT_EQ(readLine(r, "status"),
            "Preflight failed: Destination is not writable; choose another folder. Job not submitted.");
}

// Switched while the panel shows: the lines composed from counts and the untouched default name template follow
// the new language, and the preflight names the output mode as the control does.
TEST_F(WindowTextsScriptTest, TheFullPanelFollowsALiveLanguageSwitch) {
  writeDefaults("zh", R"("Quodline.OutputPath": ")" + home_ / "out" + R"(", "Quodline.OutputLocationMode": 5)");
  const CadhostRun r =
      run("QUODL\n@choose batchPrintPanel source \"#1\"\n@choose batchPrintPanel scope \"#2\"\n"
          "@wait batchPrintPanel tile1Value 3\n@read batchPrintPanel name\n"
          "@click batchPrintPanel settingsPage\n@choose batchPrintPanel language English\n"
          "@click batchPrintPanel homePage\n@choose batchPrintPanel outputMode \"#2\"\n"
          "@read batchPrintPanel summary\n@read batchPrintPanel diagnosticsStatus\n"
          "@read batchPrintPanel name\n@click batchPrintPanel moreSettings\n@render batchPrintPanel \"" +
              png("full-panel-switched-en") +
              "\"\n@click batchPrintPanel preflight\n@alert \"#1\"\n"
              "@click batchPrintPanel settingsPage\n@choose batchPrintPanel language 繁體中文\n"
              "@click batchPrintPanel homePage\n@read batchPrintPanel summary\n"
              "@read batchPrintPanel name\n@render batchPrintPanel \"" +
              png("full-panel-switched-zh-Hant") + "\"\n@click batchPrintPanel export\nDELAY\n0\nQUIT\n",
          {kChinese});
  expectEveryLineWorked(r);
  EXPECT_EQ(readLine(r, "name", 1), "{序号}-{页面}");
  EXPECT_EQ(readLine(r, "summary", 1).rfind("3 Layouts, 3 selected; 3 shown;", 0), 0u) << readLine(r, "summary", 1);
  EXPECT_EQ(readLine(r, "diagnosticsStatus", 1).rfind("Detection | ", 0), 0u) << readLine(r, "diagnosticsStatus");
  EXPECT_EQ(readLine(r, "name", 2), "{index}-{page}");
  EXPECT_TRUE(has(r, "Sheets: 3, Separate PDFs, paper A3")) << r.output;
  EXPECT_EQ(readLine(r, "summary", 2).rfind("共 3 個佈局", 0), 0u) << readLine(r, "summary", 2);
  EXPECT_EQ(readLine(r, "name", 3), "{序號}-{頁面}");
  // The tokens the Traditional template shows are the ones the names are made with.
  const std::vector<std::string> written = folderEntries(home_ / "out");
  ASSERT_EQ(written.size(), 3u) << r.output;
  for (const std::string& name : written) EXPECT_EQ(name.find('{'), std::string::npos) << name;
  EXPECT_EQ(written.front().rfind("001-", 0), 0u) << written.front();
}

// A stored template is the user's own: a language switch leaves it.
TEST_F(WindowTextsScriptTest, ALanguageSwitchKeepsTheUsersOwnNameTemplate) {
  writeDefaults("zh", R"("Quodline.NameTemplate": "{序号}-{页面}")");
  const CadhostRun r =
      run("QUODL\n@click batchPrintPanel settingsPage\n@choose batchPrintPanel language English\n"
          "@read batchPrintPanel name\nQUIT\n",
          {kChinese});
  expectEveryLineWorked(r);
  EXPECT_EQ(readLine(r, "name"), "{序号}-{页面}");
}

// A scale the field refuses stays shown while it is edited; Apply applies the field's last valid value and
// shows it again, and a count of one sheet reads as one.
TEST_F(WindowTextsScriptTest, ApplyTakesTheScaleFieldsLastValidValue) {
  writeDefaults("en");
  const CadhostRun r =
      run("QUODL\n@choose batchPrintPanel scope \"#2\"\n@wait batchPrintPanel tile1Value 3\n"
          "@click batchPrintPanel moreSettings\n@scroll batchPrintPanel paper -300\n"
          "@click batchPrintPanel order-2\n@type batchPrintPanel scale 80\n"
          "@click batchPrintPanel applyScale\n@click batchPrintPanel order-3\n"
          "@type batchPrintPanel scale abc\n@click batchPrintPanel applyScale\n"
          "@read batchPrintPanel scale\n@read batchPrintPanel status\n@read batchPrintPanel table\n"
          "QUIT\n",
          {kLayouts});
  ASSERT_EQ(r.exitStatus, 0) << r.output;
  EXPECT_EQ(readLine(r, "scale"), "80");
  EXPECT_EQ(readLine(r, "status"), "Set 1 selected sheet to 80%; other sheets unchanged.");
  EXPECT_TRUE(has(r, "The field refused the text: \"abc\"")) << r.output;
  EXPECT_TRUE(readLine(r, "row 1").ends_with("| 100%")) << readLine(r, "row 1");
  EXPECT_TRUE(readLine(r, "row 2").ends_with("| 80%")) << readLine(r, "row 2");
  EXPECT_TRUE(readLine(r, "row 3").ends_with("| 80%")) << readLine(r, "row 3");
}

// The manual frame's failure is said in the panel too, in its language; the command line keeps its line.
TEST_F(WindowTextsScriptTest, AManualFrameTooSmallIsSaidInThePanel) {
  const struct {
    const char* language;
    const char* status;
  } cases[] = {{"en", "Add frame failed: the frame is too small."}, {"zh", "手动补框失败：所选图框过小。"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    writeDefaults(c.language);
    const CadhostRun r =
        run("QUODL\nCTAB\nA3 Block\nDUZOZAREDADDFRAME\n10,10\n10,10\nDELAY\n0\n"
            "@read batchPrintPanel status\nQUIT\n",
            {kLayouts});
    expectEveryLineWorked(r);
    EXPECT_TRUE(has(r, "\n手动补框失败：所选图框过小。\n")) << r.output;
    EXPECT_EQ(readLine(r, "status"), c.status);
  }
}

// A live switch remakes the sheet table's cells from the rows (the source and evidence cell included) and keeps the
// user's highlight; a menu item is chosen by its position as pop-ups and segments are.
TEST_F(WindowTextsScriptTest, TheSheetTableFollowsALiveLanguageSwitch) {
  writeDefaults("zh");
  std::string script =
      "QUODL\n@choose batchPrintPanel source \"#1\"\n@choose batchPrintPanel scope \"#2\"\n"
      "@wait batchPrintPanel tile1Value 3\n@click batchPrintPanel order-2\n@read batchPrintPanel table\n";
  for (const Language& language : kLanguages) {
    const std::string item = language.code == std::string("en")   ? "#4"
                             : language.code == std::string("zh") ? "#2"
                                                                  : "#3";
    script += "@click batchPrintPanel settingsPage\n@choose batchPrintPanel language \"" + item +
              "\"\n@click batchPrintPanel homePage\n@read batchPrintPanel table\n@render batchPrintPanel \"" +
              png(std::string("table-switched-") + language.name) + "\"\n";
  }
  script += "DUZOZAREDLITE\n@choose batchPrintLite settings \"#2 > #4\"\n@read batchPrintLite settings\nQUIT\n";
  const CadhostRun r = run(script, {kChinese});
  expectEveryLineWorked(r);
  const char* evidence[] = {"平面图｜实际图框｜0", "平面图｜Detected frame｜0", "平面图｜实际图框｜0",
                            "平面图｜實際圖框｜0"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const std::string row = readLine(r, "row 1", i + 1);
    EXPECT_NE(row.find(evidence[i]), std::string::npos) << row;
    EXPECT_NE(row.find("平面图 图框 01"), std::string::npos) << row;
  }
  EXPECT_TRUE(has(r, "\nsettings tooltip: Settings\n")) << r.output;
}

// With no drawing the full panel says what the compact panel says, and Export and the preflight say it again.
TEST_F(WindowTextsScriptTest, TheFullPanelWithNoDrawingSaysToOpenOne) {
  const char* said[] = {"Open a drawing to export its sheets.", "打开图纸后即可输出。", "開啟圖紙後即可輸出。"};
  for (std::size_t i = 0; i < std::size(kLanguages); ++i) {
    SCOPED_TRACE(kLanguages[i].code);
    writeDefaults(kLanguages[i].code);
    const CadhostRun r =
        run("QUODL\n@read batchPrintPanel status\n@click batchPrintPanel export\n"
            "@read batchPrintPanel status\n@click batchPrintPanel preflight\n"
            "@read batchPrintPanel status\n@render batchPrintPanel \"" +
                png(std::string("full-no-drawing-") + kLanguages[i].name) + "\"\nQUIT\n",
            {});
    expectEveryLineWorked(r);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(readLine(r, "status", n), said[i]) << n;
    EXPECT_FALSE(has(r, "DUZOZAREDEXEC")) << r.output;
  }
}

// Remove then Restore puts a sheet back where it was, and a count of one reads as one.
TEST_F(WindowTextsScriptTest, RemoveThenRestorePutsASheetBackWhereItWas) {
  const char* removed[] = {"Removed 1 sheet; Restore brings it back.", "已暂时移除 1 个页面；可点击“恢复”。",
                           "已暫時移除 1 個頁面；可點擊「恢復」。"};
  const char* restored[] = {"Restored 1 sheet.", "已恢复 1 个页面。", "已恢復 1 個頁面。"};
  for (std::size_t i = 0; i < std::size(kLanguages); ++i) {
    SCOPED_TRACE(kLanguages[i].code);
    writeDefaults(kLanguages[i].code);
    const CadhostRun r =
        run("QUODL\n@choose batchPrintPanel scope \"#2\"\n@wait batchPrintPanel tile1Value 3\n"
            "@click batchPrintPanel order-1\n@click batchPrintPanel remove\n"
            "@read batchPrintPanel status\n@render batchPrintPanel \"" +
                png(std::string("removed-") + kLanguages[i].name) +
                "\"\n@click batchPrintPanel restore\n@read batchPrintPanel status\n"
                "@read batchPrintPanel table\nQUIT\n",
            {kLayouts});
    expectEveryLineWorked(r);
    EXPECT_EQ(readLine(r, "status", 1), removed[i]);
    EXPECT_EQ(readLine(r, "status", 2), restored[i]);
    EXPECT_NE(readLine(r, "row 1").find("| 1 | A3 Block 图框 01 |"), std::string::npos) << readLine(r, "row 1");
    EXPECT_NE(readLine(r, "row 3").find("| 3 | A4 Portrait 图框 01 |"), std::string::npos) << readLine(r, "row 3");
  }
}

// Typed before the panel was ever opened, on a drawing in model space, a block pick works there; a pick on empty
// space says that nothing was picked, not that it was cancelled.
TEST_F(WindowTextsScriptTest, ABlockPickTypedBeforeThePanelWorksAndSaysWhatHappened) {
  const std::string model = std::string(QUODL_SAMPLES) + "/model-a1-grid-1to100.dxf";
  const struct {
    const char* nothing;
    const char* block;
  } said[] = {{"Pick block failed: no object was picked.", "Block: TK-A1"},
              {"点选图块失败：未选中任何对象。", "选择图块：TK-A1"},
              {"點選圖塊失敗：未選中任何對象。", "選擇圖塊：TK-A1"}};
  for (std::size_t i = 0; i < std::size(kLanguages); ++i) {
    SCOPED_TRACE(kLanguages[i].code);
    writeDefaults(kLanguages[i].code);
    const CadhostRun r =
        run("DUZOZAREDPICKBLOCK\n5000000,5000000\n@read batchPrintPanel status\n@render batchPrintPanel \"" +
                png(std::string("pick-nothing-") + kLanguages[i].name) +
                "\"\nDUZOZAREDPICKBLOCK\n3E\n@read batchPrintPanel recognitionStatus\nQUIT\n",
            {model});
    expectEveryLineWorked(r);
    EXPECT_EQ(readLine(r, "status"), said[i].nothing);
    EXPECT_EQ(readLine(r, "recognitionStatus"), said[i].block);
    EXPECT_FALSE(has(r, "cancel")) << r.output;
  }
}

// "Stop queue" during the first drawing says what happens: the file is cancelled and no later one is plotted.
TEST_F(WindowTextsScriptTest, StopQueueSaysTheCurrentFileIsCancelled) {
  fs::copy_file(kLayouts, home_ / "drawings/a.dwg");
  fs::copy_file(kLayouts, home_ / "drawings/b.dwg");
  const struct {
    const char* stopping;
    const char* row;
  } said[] = {{"Stopping: the current file is cancelled and the files after it are not plotted.", "| Cancelled |"},
              {"正在停止：当前文件即将取消，后续文件不再输出。", "| 已取消 |"},
              {"正在停止：當前文件即將取消，後續文件不再輸出。", "| 已取消 |"}};
  for (std::size_t i = 0; i < std::size(kLanguages); ++i) {
    SCOPED_TRACE(kLanguages[i].code);
    writeDefaults(kLanguages[i].code);
    const CadhostRun r = run("DUZOZAREDFILES\n@file \"" + home_ / "drawings" +
                                 "\"\n@click fileQueuePanel addFolder\nDELAY\n1500\n"
                                 "@wait fileQueuePanel queueTable b.dwg\n@file \"" +
                                 home_ / "out" +
                                 "\"\n@click fileQueuePanel chooseOutput\n@click fileQueuePanel startButton\n"
                                 "@click fileQueuePanel cancelButton\n@read fileQueuePanel status\n"
                                 "@render fileQueuePanel \"" +
                                 png(std::string("queue-stopping-") + kLanguages[i].name) +
                                 "\"\nDELAY\n0\n@read fileQueuePanel queueTable\nQUIT\n",
                             {kLayouts});
    expectEveryLineWorked(r);
    EXPECT_EQ(readLine(r, "status"), said[i].stopping);
    EXPECT_NE(readLine(r, "row 1").find(said[i].row), std::string::npos) << readLine(r, "row 1");
    EXPECT_EQ(readLine(r, "row 2").find(said[i].row), std::string::npos) << readLine(r, "row 2");
  }
}

// A second export in one run: the progress window a click reaches is the new job's, never the last one's finished
// window, so the new job can be cancelled from the window a user sees.
TEST_F(WindowTextsScriptTest, TheProgressWindowACancelReachesIsTheCurrentJobs) {
  writeDefaults("en", R"("Quodline.OutputPath": ")" + home_ / "out" +
                          R"(", "Quodline.OutputLocationMode": 5, )"
                          R"("Quodline.OutputMode": 1)");
  const CadhostRun r =
      run("QUODL\n@choose batchPrintPanel scope \"#2\"\n@wait batchPrintPanel tile1Value 3\n"
          "@click batchPrintPanel export\nDELAY\n0\n"
          "QUODL\n@choose batchPrintPanel scope \"#2\"\n@wait batchPrintPanel tile1Value 3\n"
          "@click batchPrintPanel export\n@click printProgress cancelPrinting\nDELAY\n0\n"
          "@read batchPrintPanel status\nQUIT\n",
          {kLayouts});
  expectEveryLineWorked(r);
  EXPECT_EQ(readLine(r, "status").rfind("Export cancelled.", 0), 0u) << readLine(r, "status");
}

// A wrong item is answered with the items there are, for a pop-up, a segmented control and a menu.
TEST_F(WindowTextsScriptTest, AWrongChoiceIsAnsweredWithTheItemsThereAre) {
  writeDefaults("en");
  const CadhostRun r =
      run("QUODL\n@choose batchPrintPanel location Nowhere\n@choose batchPrintPanel source Nowhere\n"
          "DUZOZAREDLITE\n@choose batchPrintLite settings \"Nowhere\"\n"
          "@choose batchPrintLite settings \"Language > Nowhere\"\nQUIT\n",
          {kLayouts});
  ASSERT_EQ(r.exitStatus, 0) << r.output;
  EXPECT_TRUE(has(r,
                  "The pop-up has no item \"Nowhere\". Its items: \"Drawing folder\", \"Drawing folder/PDF\", "
                  "\"Desktop\", \"Documents\", \"Downloads\", \"Custom folder\" (or #1, #2, …).\n"))
      << r.output;
  EXPECT_TRUE(has(r, "There is no segment \"Nowhere\". Its segments: \"Layouts\", \"Model frames\" (or #1, #2, …)."))
      << r.output;
  EXPECT_TRUE(has(r,
                  "The menu of \"settings\" has no item \"Nowhere\" to choose. Its items: \"Output folder…\", "
                  "\"Language\" (or #1, #2, …).\n"))
      << r.output;
  EXPECT_TRUE(has(r,
                  "has no item \"Language > Nowhere\" to choose. Its items: \"Follow CAD\", \"简体中文\", "
                  "\"繁體中文\", \"English\" (or #1, #2, …).\n"))
      << r.output;
}

}  // namespace
