// Failures say why, in cadhost, each produced for real: a full data folder (a small memory file system) when a
// job is staged, an output folder removed while a merged export plots, drawings the queue cannot open (each kind
// with its own reason in its row), a name that is not UTF-8, memory running out in a page, a damaged plot-style
// table before the job starts, and a job that no run can finish, which the user may then discard.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "damaged_drawings.h"
#include "fault_script_fixture.h"
#include "interactive_program.h"
#include "small_volume.h"

namespace {

namespace fs = std::filesystem;

// The sample drawing each test here opens in cadhost; its bytes also seed the copies, the
// truncated file and the drawing whose layout gets renamed.
const std::string kLayouts = std::string(QUODL_SAMPLES) + "/layouts-frames.dxf";

// Starts with the little-endian byte-order mark and follows every byte with a zero byte, which
// gives UTF-16LE for ASCII text: "0\n" becomes FF FE 30 00 0A 00.
std::string utf16le(const std::string& text) {
  std::string out = "\xFF\xFE";
  for (char c : text) out += std::string(1, c) + '\0';
  return out;
}

// Reads the whole sample as text, with no check that the read succeeded.
std::string sample() { return foundation::readFile(kLayouts).data; }

// The panel's stored choices for a merged job of every sheet into `path`.
std::string mergedInto(const std::string& path) {
  // Only members, with no surrounding braces, so a caller can append more after a comma, as the
  // plot-style test does with its plot style.
  return R"("Quodline.OutputPath": ")" + path + R"(", "Quodline.OutputLocationMode": 5, "Quodline.OutputMode": 0)";
}

// Opens the full panel, sets its scope to the second entry and starts the export; the interactive
// tests send it one line at a time.
const std::string kExportAll = "QUODL\n@choose batchPrintPanel scope \"#2\"\n@click batchPrintPanel export\n";

TEST_F(FaultScriptTest, AFullDataFolderSaysThereIsNoSpaceWhenAJobIsStaged) {
  // A 1 MiB file system mounted at the data folder; the test is skipped where it cannot be
  // mounted.
  SmallVolume data(home_ / "data", 1 << 20);
  SKIP_UNLESS_MOUNTED(data);
  // Leaves no free byte, so the first write under the data folder, the recovery snapshot, fails
  // for lack of space.
  ASSERT_TRUE(data.fillLeaving(0));
  writeDefaults(mergedInto(home + "/out/job.pdf"));
  const CadhostRun r = run(kExportAll + "@read batchPrintPanel status\nQUIT\n", {kLayouts});
  ASSERT_EQ(r.exitStatus, 0) << r.output;
  // The check stops at the data folder because the snapshot's file name is not fixed here; the
  // reason after the closing quote is checked on its own.
  EXPECT_NE(r.output.find("status: Cannot submit job: recovery snapshot could not be saved: Cannot write \"" + home +
                          "/data/"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("\": No space left on device"), std::string::npos) << r.output;
  // The failure must be reported as lack of space and not as an access problem.
  EXPECT_EQ(r.output.find("permissions"), std::string::npos) << r.output;
  // The job stopped before anything was queued or plotted, so the output folder stays empty.
  EXPECT_EQ(r.output.find("DUZOZAREDEXEC"), std::string::npos) << "nothing was queued";
  EXPECT_EQ(everythingIn(home_ / "out"), std::vector<std::string>{});
}

TEST_F(FaultScriptTest, AMergedExportWhoseFolderVanishesNamesThePathAndTheReason) {
  const std::string folder = home + "/out/gone";
  ASSERT_TRUE(foundation::createDirectory(folder, false));
  writeDefaults(mergedInto(folder + "/job.pdf"));
  const std::string resume = home_ / "resume";
  // Run interactively so the folder can be removed while the host is paused mid-job, which a whole
  // script sent up front could not do.
  InteractiveProgram host(QUODL_CADHOST, arguments({kLayouts}), options());
  // The sheets are on two papers: each is plotted on its own into the temporary folder, then joined.
  for (const std::string& line : {std::string("QDLPROBEPAUSE"), resume, std::string("2")}) host.writeLine(line);
  // Sends each line of the export script up to its '\n'; the script ends with '\n', so no empty
  // line is sent after the last one.
  for (std::size_t start = 0, end; (end = kExportAll.find('\n', start)) != std::string::npos; start = end + 1) {
    host.writeLine(kExportAll.substr(start, end - start));
  }
  // By page 2, page 1 has already been plotted into the temporary folder, so only the merge is
  // left to hit the missing folder.
  ASSERT_TRUE(host.waitForOutput("PROBE paused on page 2")) << host.output();
  fs::remove_all(folder);
  // This file's path was one of the answers given to the paused probe; it is written only after
  // the folder is gone.
  ASSERT_TRUE(foundation::writeFileAtomically(resume, ""));
  host.writeLine("@read batchPrintPanel status");
  host.writeLine("QUIT");
  ASSERT_EQ(host.wait(), 0) << host.output();
  EXPECT_NE(host.output().find("DUZOZAREDEXEC=FAIL"), std::string::npos) << host.output();
  EXPECT_NE(host.output().find("error=Cannot create isolated-page PDF merge target: Cannot create PDF \"" + folder +
                               "/job.pdf\": no folder \"" + folder + "\""),
            std::string::npos)
      << host.output();
  // The failed merge does not create the folder again.
  EXPECT_FALSE(fs::exists(folder));
}

// What the queue meets in place of a drawing, and the reason its row gives.
struct Unopenable {
  // The name in the scanned folder, which is also the key of its row in the queue table.
  std::string name;
  std::string content;
  // The expected start of the row's reason: "line " only asks for a message that starts with it,
  // and an empty reason asks only for the prefix and some text after it.
  std::string reason;
};

TEST_F(FaultScriptTest, EveryDrawingTheQueueCannotOpenSaysWhyInItsRow) {
  const std::string folder = home + "/drawings";
  const std::string text = sample();
  // removed.dwg gets real content; it is deleted after being listed, so its failure comes from the
  // missing file and not from what it held.
  const std::vector<Unopenable> files = {
      {"empty.dwg", "", "the file is empty"},
      {"truncated.dwg", text.substr(0, text.size() / 3), "line "},
      {"utf16.dwg", utf16le("0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n"),
       "the file is encoded in UTF-16 (little-endian)"},
      {"packed.dwg", std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00", 8) + "not really", "the file is gzip-compressed"},
      {"garbage.dwg", std::string("\x01\x02\x03 not a drawing \x7F\x10\x11\n\x12", 23), ""},
      {"fanning.dwg", fanningOutDrawing(), "the drawing would draw about"},
      {"removed.dwg", text, "no such file"},
  };
  for (const Unopenable& file : files) ASSERT_TRUE(foundation::writeFileAtomically(folder + "/" + file.name, file.content));
  // Eight gigabytes, none of them on the disk.
  const std::string huge = folder + "/huge.dwg";
  ASSERT_TRUE(foundation::writeFileAtomically(huge, text));
  // truncate extends the copy to 8 << 30 = 8589934592 bytes, well past the 1 GB limit, without
  // writing them.
  ASSERT_EQ(::truncate(huge.c_str(), off_t{8} << 30), 0);
  ASSERT_TRUE(foundation::writeFileAtomically(folder + "/plan.dwg", text));
  // Byte 0xFF never occurs in UTF-8, so this name cannot be decoded.
  const std::string notUtf8 = folder + "/plan-\xFF.dwg";
  ASSERT_TRUE(foundation::writeFileAtomically(notUtf8, text));

  InteractiveProgram host(QUODL_CADHOST, arguments({kLayouts}), options());
  // Ten files are expected: the seven above, huge.dwg, plan.dwg and the one with the odd name; the
  // delay gives the folder scan time to finish.
  for (const std::string& line : std::vector<std::string>{
           "DUZOZAREDFILES", "@file \"" + folder + "\"", "@click fileQueuePanel addFolder", "DELAY", "1500",
           "@wait fileQueuePanel status \"10 DWGs\"", "@read fileQueuePanel status"}) {
    host.writeLine(line);
  }
  ASSERT_TRUE(host.waitForOutput("status: 10 DWGs")) << host.output();
  // Listed, then gone before the run reaches it.
  ASSERT_TRUE(foundation::removeFile(folder + "/removed.dwg"));
  // Picks the third output mode and the out folder, starts the queue and reads the table once the
  // run is over.
  for (const std::string& line : std::vector<std::string>{
           "@choose fileQueuePanel outputMode \"#2\"", "@file \"" + home + "/out\"",
           "@click fileQueuePanel chooseOutput", "@click fileQueuePanel startButton", "DELAY", "0",
           "@read fileQueuePanel queueTable", "QUIT"}) {
    host.writeLine(line);
  }
  ASSERT_EQ(host.wait(), 0) << host.output();

  // Rows keyed by the file-name column; the names are distinct, so no row overwrites another.
  std::map<std::string, std::vector<std::string>> rows;
  for (const std::vector<std::string>& row : rowsIn(host.output())) {
    ASSERT_EQ(row.size(), 5u);
    rows[row[1]] = row;
  }
  // One row per file, the failing ones included.
  ASSERT_EQ(rows.size(), 10u) << host.output();
  std::vector<Unopenable> failing = files;
  // huge.dwg gets its reason from its size; its content is not used here.
  failing.push_back({"huge.dwg", "", "the file is larger than 1 GB"});
  for (const Unopenable& file : failing) {
    SCOPED_TRACE(file.name);
    const std::vector<std::string>& row = rows[file.name];
    ASSERT_EQ(row.size(), 5u);
    EXPECT_EQ(row[3], "Failed");
    // The reason first, where the column shows it; the host names the file on its command line.
    const std::string prefix = "Read-only open failed: ";
    // rfind at position 0 tests that the cell starts with the prefix and the reason.
    EXPECT_EQ(row[4].rfind(prefix + file.reason, 0), 0u) << row[4];
    EXPECT_GT(row[4].size(), prefix.size()) << "a reason follows";
    // The host's own message names the full path and puts the same reason after it.
    EXPECT_NE(host.output().find("Cannot open \"" + folder + "/" + file.name + "\": " + file.reason), std::string::npos);
  }
  // An undamaged copy in the same folder completes, so each failure belongs to its own file.
  EXPECT_EQ(rows["plan.dwg"][3], "Complete") << rows["plan.dwg"][4];
  // Its name as the table can show it.
  std::vector<std::string> odd;
  // The row is found by its prefix, since the table shows the undecodable name in its own form.
  for (const auto& [name, row] : rows) {
    if (name.rfind("plan-", 0) == 0) odd = row;
  }
  ASSERT_EQ(odd.size(), 5u);
  EXPECT_EQ(odd[3], "Failed");
  EXPECT_EQ(odd[4], "The file name is not valid UTF-8 text, so CAD cannot open it; rename the file and try again.");
  // The drawings are the user's: every one is still there, unchanged.
  EXPECT_EQ(foundation::readFile(notUtf8).data, text);
  EXPECT_EQ(fs::file_size(huge), std::uintmax_t{8} << 30);
}

TEST_F(FaultScriptTest, MemoryRunningOutInAPageIsSaidAsSuch) {
  constexpr char kNoMemory[] =
      "Plot run failed: There is not enough memory to finish the plot; close other drawings or programs and try again";
  writeDefaults(mergedInto(home + "/out/job.pdf"));
  // Armed with answer 1 before the export; the same arming is used for the queue run below.
  const CadhostRun panel = run("QDLPROBEOOM\n1\n" + kExportAll + "QUIT\n", {kLayouts});
  ASSERT_EQ(panel.exitStatus, 0) << panel.output;
  EXPECT_NE(panel.output.find(std::string("error=") + kNoMemory), std::string::npos) << panel.output;
  // The raw exception name never reaches the user.
  EXPECT_EQ(panel.output.find("bad_alloc"), std::string::npos) << panel.output;

  ASSERT_TRUE(fs::copy_file(kLayouts, home_ / "drawings/plan.dwg"));
  // The same failure through the file queue: the reason appears in the row's last column instead
  // of the panel status.
  const CadhostRun queue = run("QDLPROBEOOM\n1\nDUZOZAREDFILES\n@file \"" + home + "/drawings\"\n"
                               "@click fileQueuePanel addFolder\nDELAY\n1500\n@wait fileQueuePanel status \"1 DWG\"\n"
                               "@file \"" + home + "/out\"\n@click fileQueuePanel chooseOutput\n"
                               "@click fileQueuePanel startButton\nDELAY\n0\n@read fileQueuePanel queueTable\nQUIT\n",
                               {kLayouts});
  ASSERT_EQ(queue.exitStatus, 0) << queue.output;
  const std::vector<std::vector<std::string>> rows = rowsIn(queue.output);
  ASSERT_EQ(rows.size(), 1u) << queue.output;
  EXPECT_EQ(rows[0][3], "Failed");
  EXPECT_NE(rows[0][4].find(kNoMemory), std::string::npos) << rows[0][4];
  EXPECT_EQ(queue.output.find("bad_alloc"), std::string::npos) << queue.output;
}

TEST_F(FaultScriptTest, ADamagedPlotStyleTableIsRefusedByThePreflight) {
  const std::string table = home + "/styles/monochrome.ctb";
  // A header line and little else, so the table cannot be read.
  ASSERT_TRUE(foundation::writeFileAtomically(table, "PIAFILEVERSION_2.0,CTBVER1,compress\r\npmzlibcodec"));
  writeDefaults(mergedInto(home + "/out/job.pdf") + R"(, "Quodline.PlotStyle": "monochrome.ctb")");
  // The preflight runs first and its alert is dismissed; the later export must still be refused by
  // the same check.
  const CadhostRun r = run("QUODL\n@choose batchPrintPanel scope \"#2\"\n@wait batchPrintPanel plotStyleMode monochrome.ctb\n"
                           "@click batchPrintPanel preflight\n@alert OK\n@click batchPrintPanel export\n"
                           "@read batchPrintPanel status\nQUIT\n",
                           {kLayouts});
  ASSERT_EQ(r.exitStatus, 0) << r.output;
  EXPECT_NE(r.output.find("• Plot style monochrome.ctb cannot be read: "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("status: Preflight failed: Plot style monochrome.ctb cannot be read: "), std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("DUZOZAREDEXEC"), std::string::npos) << "nothing was queued";
  EXPECT_EQ(everythingIn(home_ / "out"), std::vector<std::string>{});
}

// A job killed with the host, whose drawing then lost the layout of a sheet still to plot (renamed in the file):
// every run of it fails on that layout.
TEST_F(FaultScriptTest, AJobThatNoRunCanFinishSaysWhyAndCanBeDiscarded) {
  const std::string drawing = home + "/drawings/site.dxf";
  ASSERT_TRUE(foundation::writeFileAtomically(drawing, sample()));
  // Output mode 1 writes one PDF per sheet, as the file names checked below show.
  writeDefaults(R"("Quodline.OutputPath": ")" + home +
                R"(/out", "Quodline.OutputLocationMode": 5, "Quodline.OutputMode": 1)");
  {
    // Scoped so the killed host is gone before the drawing is rewritten and the next runs start.
    InteractiveProgram host(QUODL_CADHOST, arguments({drawing}), options());
    host.writeLine("QDLPROBEHANG");
    host.writeLine("2");
    for (std::size_t start = 0, end; (end = kExportAll.find('\n', start)) != std::string::npos; start = end + 1) {
      host.writeLine(kExportAll.substr(start, end - start));
    }
    ASSERT_TRUE(host.waitForOutput("PROBE hanging on page 2")) << host.output();
    // Killing leaves the job unfinished, to be picked up on the next start.
    host.kill();
  }
  std::string text = sample();
  // Replacement starts after the leading newline and covers the 11 characters of "A4 Portrait";
  // "A4 Renamed" is 10, so the trailing newline stays, and no match is left once every occurrence
  // is replaced.
  for (std::size_t at; (at = text.find("\nA4 Portrait\n")) != std::string::npos;) text.replace(at + 1, 11, "A4 Renamed");
  ASSERT_TRUE(foundation::writeFileAtomically(drawing, text));

  const std::string blocked = "status: Unfinished job cannot complete: Layout not found: A4 Portrait. Click Resume "
                              "to discard or retry it.";
  const std::string alert = "Alert: Unfinished job cannot complete — Layout not found: A4 Portrait";
  // Resume with a run, then a second resume answered "Try again" in the alert; the status is read
  // after each step.
  const CadhostRun first = run("QUODL\n@read batchPrintPanel status\n@click batchPrintPanel resume\nDELAY\n0\n"
                               "@read batchPrintPanel status\nQUODL\n@read batchPrintPanel status\n@click batchPrintPanel resume\n@alert \"Try again\"\n"
                               "QUODL\n@read batchPrintPanel status\nQUIT\n",
                               {drawing});
  ASSERT_EQ(first.exitStatus, 0) << first.output;
  // Read before any resume: one sheet of three was finished before the kill.
  EXPECT_NE(first.output.find("status: Unfinished job: 1 / 3 sheets completed, 2 remaining."), std::string::npos)
      << first.output;
  EXPECT_NE(first.output.find(blocked), std::string::npos) << first.output;
  EXPECT_NE(first.output.find(alert), std::string::npos) << first.output;
  // The line is cut at its end: a run that failed for the job's reason says it once, first.
  EXPECT_NE(first.output.find("status: Export failed: Layout not found: A4 Portrait. The job cannot finish; click "
                              "Resume to discard or retry it.\n"),
            std::string::npos)
      << first.output;
  // Every status line names the reason at most once; where it is absent, npos + 1 wraps to 0 and
  // the second search also finds nothing.
  for (const std::string& line : linesOf(first.output)) {
    if (!line.starts_with("status: ")) continue;
    const std::size_t reason = line.find("Layout not found");
    EXPECT_EQ(line.find("Layout not found", reason + 1), std::string::npos) << line;
  }
  const std::vector<std::string> written = everythingIn(home_ / "out");
  // Two PDFs exist after the runs while the status counted one sheet done, so a resumed run wrote
  // one more before reaching the missing layout.
  EXPECT_EQ(written, (std::vector<std::string>{"001-A3 Block 图框 01.pdf", "002-A3 Polylines 图框 01.pdf"}));

  // After a restart the job comes with its reason, and Resume asks at once, before any run; the user discards it.
  const CadhostRun second = run("QUODL\n@read batchPrintPanel status\n@click batchPrintPanel resume\n"
                                "@alert \"Discard job\"\n@read batchPrintPanel status\nQUIT\n",
                                {drawing});
  ASSERT_EQ(second.exitStatus, 0) << second.output;
  EXPECT_NE(second.output.find(blocked), std::string::npos) << second.output;
  EXPECT_NE(second.output.find(alert), std::string::npos) << second.output;
  // Discarding runs nothing, and the PDFs already written are left untouched.
  EXPECT_EQ(second.output.find("DUZOZAREDEXEC"), std::string::npos) << "nothing was run again";
  EXPECT_NE(second.output.find("status: Unfinished job discarded; PDFs already written are kept."), std::string::npos)
      << second.output;
  EXPECT_EQ(everythingIn(home_ / "out"), written) << "the PDFs written are kept";

  // After the discard no unfinished job is left for the next start.
  const CadhostRun third = run("QUODL\n@read batchPrintPanel status\nQUIT\n", {drawing});
  ASSERT_EQ(third.exitStatus, 0) << third.output;
  EXPECT_EQ(third.output.find("Unfinished job"), std::string::npos) << third.output;
}

}  // namespace
