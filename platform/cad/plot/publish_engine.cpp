/*
 * Plots layouts to PDF files as a state machine driven by the publish steps in a fixed order. The
 * order is beginPlot, beginDocument, then for each page beginPage, beginGenerateGraphics,
 * endGenerateGraphics and endPage, then endDocument and endPlot. Each step checks the phase left
 * by the previous one, can be made to fail by an injected fault, and records its call and result
 * through State::done. Pages are drawn in endGenerateGraphics and wait in memory up to a byte
 * limit, or else in a private temporary folder. endDocument assembles them into a work file and
 * commits it over the target. beginPlot claims the process-wide plotting flag, and endPlot or
 * destroy releases it.
 */
#include "cad/plot/publish_engine.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "cad/base/interruption.h"
#include "cad/db/database.h"
#include "cad/db/plot_settings.h"
#include "cad/db/tables.h"
#include "cad/documents/doc_manager.h"
#include "cad/plot/page_assembly.h"
#include "cad/plot/page_renderer.h"
#include "cad/plot/plot_config_manager.h"
#include "cad/plot/plot_info.h"
#include "cad/plot/plot_progress.h"
#include "cad/plot/plot_state.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/work_file.h"

namespace cad {

namespace {

// Gives the name each step is logged under.
const wchar_t* stepName(PublishStep step) {
  switch (step) {
    case PublishStep::kBeginPlot: return L"beginPlot";
    case PublishStep::kBeginDocument: return L"beginDocument";
    case PublishStep::kBeginPage: return L"beginPage";
    case PublishStep::kBeginGenerateGraphics: return L"beginGenerateGraphics";
    case PublishStep::kEndGenerateGraphics: return L"endGenerateGraphics";
    case PublishStep::kEndPage: return L"endPage";
    case PublishStep::kEndDocument: return L"endDocument";
    case PublishStep::kEndPlot: return L"endPlot";
  }
  return L"";
}

// The status an injected fault gives this call of the step, if any.
std::optional<ErrorStatus> injected(PublishStep step) {
  // occurrence is the number of calls of this step already counted in the log, plus this one, so a
  // fault with occurrence 1 hits the first call. The first fault listed for that step and
  // occurrence wins.
  const int occurrence = publishLog().count(step) + 1;
  for (const PublishEngineFaults::StepFault& f : publishEngineFaults().steps) {
    if (f.step == step && f.occurrence == occurrence) return f.status;
  }
  return std::nullopt;
}

constexpr char kWorkFilePrefix[] = "Plot-";
constexpr char kPagesFolderPrefix[] = "plot-pages-";

// A document's drawn pages wait for its end in memory up to this many bytes, and past it in a private folder
// of the temporary folder: a sheet plotted alone never touches the disk before its PDF. Test hook:
// QUODL_TEST_PAGES_HELD_BYTES, when set, is the amount.
std::size_t pagesHeldInMemory() {
  // The environment value is used only when strtoull reads it to its end; otherwise the default of
  // 64 MiB (64 << 20 bytes) applies.
  if (const char* given = std::getenv("QUODL_TEST_PAGES_HELD_BYTES")) {
    char* end = nullptr;
    const unsigned long long bytes = std::strtoull(given, &end, 10);
    if (end != given && *end == 0) return static_cast<std::size_t>(bytes);
  }
  return std::size_t{64} << 20;
}

}  // namespace

// Returns the reason a path cannot be the plot's target, or nullopt. An existing item must be a
// regular file, must not be a drawing open in the host, and must have some write bit set. lstat
// does not follow a link, so a link is refused as not a regular file. A new name needs an existing
// folder: out.pdf, which has no folder part, is checked against the current folder.
std::optional<std::string> plotTargetRefusal(const std::string& path) {
  const auto refuse = [&path](const std::string& reason) { return "Cannot plot to \"" + path + "\": " + reason; };
  if (path.empty()) return refuse(foundation::errorText(ENOENT));
  if (path.back() == '/') return refuse("the name ends in \"/\" and names a folder");
  struct stat item {};
  if (::lstat(path.c_str(), &item) == 0) {
    if (S_ISDIR(item.st_mode)) return refuse(foundation::errorText(EISDIR));
    if (!S_ISREG(item.st_mode)) return refuse("it is not a regular file");
    if (docManager().holdsFile(path)) return refuse("it is an open drawing");
    if ((item.st_mode & 0222) == 0) return refuse("the file is read-only");
    return std::nullopt;
  }
  // lstat failed for a reason other than a missing item, so that error is the reason.
  if (errno != ENOENT) return refuse(foundation::errorText(errno));
  std::string folder = foundation::deletingLastPathComponent(path);
  if (folder.empty()) folder = ".";
  struct stat parent {};
  if (::stat(folder.c_str(), &parent) != 0) return refuse(foundation::errorText(errno));
  if (!S_ISDIR(parent.st_mode)) return refuse(foundation::errorText(ENOTDIR));
  return std::nullopt;
}

// Deletes work files and pages folders left behind by plots that never finished, matched by their
// prefixes, and returns what removeAbandonedWorkItems reports.
std::vector<std::string> removeAbandonedPlotFiles() {
  return foundation::removeAbandonedWorkItems([](std::string_view name) {
    return foundation::isWorkItemName(name, kWorkFilePrefix, ".pdf") ||
           foundation::isWorkItemName(name, kPagesFolderPrefix, "");
  });
}

// Holds everything one engine keeps between steps. phase records how far the step order has come.
// Each step accepts only the phases it may follow; otherwise it returns eNotApplicable and changes
// nothing.
struct PlotEngine::State {
  // kDrawn: graphics ended, the page drawn and waiting for endPage.
  enum class Phase { kIdle, kPlot, kDocument, kPage, kGraphics, kDrawn } phase = Phase::kIdle;
  // True only when this engine set the host's plotting flag, so endPlotState never clears a flag
  // held by another engine.
  bool holdsPlotState = false;
  foundation::WorkFile work;         // beside the target, which it replaces once complete
  foundation::WorkItem pagesFolder;  // made for the first page that does not wait in memory
  // Bytes of drawn pages currently held in memory; pages moved to disk are not counted.
  std::size_t heldBytes = 0;
  // Reason for the last failure, read through failureReason; a successful step clears it.
  std::string failure;
  // Device of the open document; every page's settings must name this same device.
  std::wstring device;
  // Number of the current or last page of the open document, counting from 1.
  int pagesBegun = 0;
  bool lastPageBegun = false;
  struct Page {
    ObjectId layout;
    std::shared_ptr<PlotSettings> settings;
    std::string pdf;   // the drawn page, when it waits in memory
    std::string file;  // else the page's file in the pages folder
    int rotate = 0;
    bool last = false;
  };
  std::optional<Page> current;
  std::vector<Page> finished;

  // Every step ends here. The per-step counter grows on every call, refused calls included, while
  // the call list grows only when logging is on.
  ErrorStatus done(PublishStep step, ErrorStatus status, int page = 0) {
    if (status == eOk) failure.clear();
    if (plotCallsLogged()) publishLog().calls.push_back({stepName(step), page, status});
    ++publishLog().stepCalls[static_cast<std::size_t>(step)];
    return status;
  }

  // A step refused because the host is being ended by a signal.
  std::optional<ErrorStatus> interrupted() {
    // Checked by each step from beginDocument on, so a plot stops at the next step once a signal
    // has arrived.
    if (interruptionSignal() == 0) return std::nullopt;
    failure = "the plot was interrupted";
    return eUserBreak;
  }

  ErrorStatus failed(PublishStep step, ErrorStatus status, std::string reason, int page = 0) {
    failure = std::move(reason);
    return done(step, status, page);
  }

  // Forgets the open document: its work file, its drawn pages.
  void dropDocument() {
    // Runs after each document ends, whether it succeeded or failed, and when the plot ends or the
    // engine is destroyed. Each document therefore starts with no pages, no bytes held and page
    // numbering at 1.
    work.discard();
    pagesFolder.remove();
    current.reset();
    finished.clear();
    heldBytes = 0;
    pagesBegun = 0;
    lastPageBegun = false;
  }

  // Moves a drawn page out of memory into the pages folder, making the folder for the first one.
  bool keepOnDisk(Page& p, int number, std::string& error) {
    if (pagesFolder.empty()) {
      // The folder is made once per document, in the temporary folder with mode 0700. Its name
      // carries kPagesFolderPrefix, so removeAbandonedPlotFiles can find it if a plot never
      // finishes.
      foundation::WorkItem made(foundation::workItemPath(foundation::temporaryDirectory(), kPagesFolderPrefix, ""));
      if (const foundation::FileResult folder = foundation::createDirectory(made.path(), true, 0700); !folder) {
        error = folder.error;
        return false;
      }
      pagesFolder = std::move(made);
    }
    char name[32];
    // Page 12, for example, is stored as page-0012.pdf.
    std::snprintf(name, sizeof name, "page-%04d.pdf", number);
    p.file = foundation::appendingPathComponent(pagesFolder.path(), name);
    // The folder is private and recorded: its files need no work files of their own.
    if (const foundation::FileResult written = foundation::writeFileInPlace(p.file, p.pdf); !written) {
      error = written.error;
      return false;
    }
    // From here on the page is read from p.file, and its in-memory text is empty.
    p.pdf = std::string();
    return true;
  }

  void endPlotState() {
    // The flag is cleared only if this engine set it, and holdsPlotState is then reset so a second
    // call does nothing.
    if (holdsPlotState) setProcessPlotState(false);
    holdsPlotState = false;
  }
};

PlotEngine::PlotEngine() : state_(std::make_unique<State>()) {}
PlotEngine::~PlotEngine() = default;

// Fault switches let tests make creation fail or produce no engine. An engine made here is
// released through destroy, which deletes it.
ErrorStatus PlotFactory::createPublishEngine(PlotEngine*& engine) {
  engine = nullptr;
  const PublishEngineFaults& faults = publishEngineFaults();
  if (faults.createFails) return eNotApplicable;
  if (!faults.createNull) engine = new PlotEngine;
  return eOk;
}

ErrorStatus PlotEngine::beginPlot(PlotProgressDialog*, void*) {
  State& s = *state_;
  constexpr PublishStep step = PublishStep::kBeginPlot;
  if (s.phase != State::Phase::kIdle) return s.done(step, eNotApplicable);
  if (auto fault = injected(step)) return s.done(step, *fault);
  // The flag is process-wide, so one engine cannot begin a plot while another plot holds the flag.
  if (acplProcessPlotState() != 0) return s.done(step, eNotApplicable);  // another plot is running
  setProcessPlotState(true);
  s.holdsPlotState = true;
  s.phase = State::Phase::kPlot;
  return s.done(step, eOk);
}

ErrorStatus PlotEngine::beginDocument(PlotInfo& info, const wchar_t* documentName, void*, long copies, bool plotToFile,
                                      const wchar_t* fileName) {
  State& s = *state_;
  constexpr PublishStep step = PublishStep::kBeginDocument;
  if (s.phase != State::Phase::kPlot) return s.done(step, eNotApplicable);
  if (auto fault = injected(step)) return s.done(step, *fault);
  if (auto broken = s.interrupted()) return s.done(step, *broken);
  // A document needs validated settings naming a device that writes PDF, plotting to a named file
  // and at least one copy. The device name is kept for beginPage.
  const PlotSettings* validated = info.validatedSettings();
  PlotConfigManager* manager = acplPlotConfigManagerPtr();
  const PlotDevice* device =
      validated == nullptr || manager == nullptr ? nullptr : manager->device(validated->plotCfgName);
  if (documentName == nullptr || copies < 1 || !plotToFile || fileName == nullptr || *fileName == 0 ||
      device == nullptr || !device->writesPdf()) {
    return s.done(step, eInvalidInput);
  }
  const std::optional<std::string> target = foundation::utf8FromWide(fileName);
  // A file name that cannot be converted to UTF-8 is refused.
  if (!target) return s.done(step, eInvalidInput);
  if (std::optional<std::string> refusal = plotTargetRefusal(*target)) {
    return s.failed(step, eFileAccessErr, std::move(*refusal));
  }

  // Claim the work file now, so a folder that takes no file fails here rather than after every page.
  foundation::WorkFile work(*target, kWorkFilePrefix, ".pdf");
  if (const foundation::FileResult claimed = work.write(""); !claimed) {
    return s.failed(step, eFileAccessErr, claimed.error);
  }
  // The work file moves into the state, which owns it until endDocument commits it or dropDocument
  // discards it.
  s.work = std::move(work);
  s.device = device->name();
  s.phase = State::Phase::kDocument;
  return s.done(step, eOk);
}

ErrorStatus PlotEngine::beginPage(PlotPageInfo&, PlotInfo& info, bool lastPage, void*) {
  State& s = *state_;
  constexpr PublishStep step = PublishStep::kBeginPage;
  // The page number is computed before the checks, so even a refused call is logged with the
  // number it would have had.
  const int page = s.pagesBegun + 1;
  // Once a page has begun as the last one, this document accepts no more pages.
  if (s.phase != State::Phase::kDocument || s.lastPageBegun) return s.done(step, eNotApplicable, page);
  if (auto fault = injected(step)) return s.done(step, *fault, page);
  if (auto broken = s.interrupted()) return s.done(step, *broken, page);
  const PlotSettings* validated = info.validatedSettings();
  if (validated == nullptr || !namesEqual(validated->plotCfgName, s.device) || info.layout().isNull()) {
    return s.done(step, eInvalidInput, page);
  }
  // The page keeps its own copy of the settings, so later changes to info's settings do not reach
  // a page already begun.
  auto settings = std::make_shared<PlotSettings>(validated->modelType());
  if (const ErrorStatus es = settings->copyFrom(validated); es != eOk) return s.done(step, es, page);
  s.current = State::Page{info.layout(), std::move(settings), {}, {}, 0, lastPage};
  s.pagesBegun = page;
  s.lastPageBegun = lastPage;
  s.phase = State::Phase::kPage;
  return s.done(step, eOk, page);
}

ErrorStatus PlotEngine::beginGenerateGraphics(void*) {
  State& s = *state_;
  constexpr PublishStep step = PublishStep::kBeginGenerateGraphics;
  if (s.phase != State::Phase::kPage) return s.done(step, eNotApplicable, s.pagesBegun);
  if (auto fault = injected(step)) return s.done(step, *fault, s.pagesBegun);
  if (auto broken = s.interrupted()) return s.done(step, *broken, s.pagesBegun);
  s.phase = State::Phase::kGraphics;
  return s.done(step, eOk, s.pagesBegun);
}

ErrorStatus PlotEngine::endGenerateGraphics(void*) {
  State& s = *state_;
  constexpr PublishStep step = PublishStep::kEndGenerateGraphics;
  const int page = s.pagesBegun;
  if (s.phase != State::Phase::kGraphics) return s.done(step, eNotApplicable, page);
  if (auto fault = injected(step)) return s.done(step, *fault, page);
  if (auto broken = s.interrupted()) return s.done(step, *broken, page);

  State::Page& p = *s.current;
  const PublishEngineFaults& faults = publishEngineFaults();
  // A test fault can make one chosen page ask for an oversized target; every other page passes 0.
  PageTarget target = pageTargetFor(*p.settings, faults.oversizedPage == page ? faults.oversizeMm : 0);

  Layout* layout = nullptr;
  // The layout is opened only to find its database and is closed before drawing; the page itself
  // is drawn by the layout's id.
  if (acdbOpenObject(layout, p.layout, kForRead) != eOk) return s.done(step, eInvalidInput, page);
  // Every object store is a drawing's database.
  const auto* db = static_cast<const Database*>(layout->objectStore());
  layout->close();
  std::string error;
  if (db == nullptr || !pageRenderer().renderPage(*db, p.layout, *p.settings, target, p.pdf, error)) {
    // A signal that stopped the page's drawing ends the plot as it does between pages.
    if (auto broken = s.interrupted()) return s.done(step, *broken, page);
    // Returns eOutOfRange when the renderer reports its failure as one that would recur, and
    // eNotApplicable otherwise; the renderer's error text becomes the failure reason.
    return s.failed(step, pageRenderer().lastFailureRecurs() ? eOutOfRange : eNotApplicable, error, page);
  }
  // Example with the 64 MiB default: 60 MiB held plus a 5 MiB page makes 65 MiB, which exceeds the
  // limit. That page goes to disk and heldBytes stays at 60, leaving room for a later 3 MiB page
  // in memory.
  if (s.heldBytes + p.pdf.size() <= pagesHeldInMemory()) {
    s.heldBytes += p.pdf.size();
  } else if (!s.keepOnDisk(p, page, error)) {
    return s.failed(step, eFileAccessErr, error, page);
  }
  // One quarter turn gives 90 degrees, stored as the page's rotation for assembly.
  p.rotate = 90 * target.quarterTurns;
  if (plotCallsLogged()) publishLog().pages.push_back({p.layout, p.settings, p.last});
  s.phase = State::Phase::kDrawn;
  return s.done(step, eOk, page);
}

ErrorStatus PlotEngine::endPage(void*) {
  State& s = *state_;
  constexpr PublishStep step = PublishStep::kEndPage;
  if (s.phase != State::Phase::kDrawn) return s.done(step, eNotApplicable, s.pagesBegun);
  if (auto fault = injected(step)) return s.done(step, *fault, s.pagesBegun);
  if (auto broken = s.interrupted()) return s.done(step, *broken, s.pagesBegun);
  // finished keeps pages in the order they ended, which is the order endDocument assembles them
  // in.
  s.finished.push_back(std::move(*s.current));
  s.current.reset();
  s.phase = State::Phase::kDocument;
  return s.done(step, eOk, s.pagesBegun);
}

ErrorStatus PlotEngine::endDocument(void*) {
  State& s = *state_;
  constexpr PublishStep step = PublishStep::kEndDocument;
  // endDocument is also accepted in the middle of a page; the unfinished page is dropped.
  if (s.phase == State::Phase::kIdle || s.phase == State::Phase::kPlot) return s.done(step, eNotApplicable);
  if (auto fault = injected(step)) return s.done(step, *fault);
  s.current.reset();  // a page that never ended is not written
  if (auto broken = s.interrupted()) {
    // On a signal the document is dropped, no file is written, and the engine goes back to waiting
    // for a document.
    s.dropDocument();
    s.phase = State::Phase::kPlot;
    return s.done(step, *broken);
  }

  const PublishEngineFaults& faults = publishEngineFaults();
  ErrorStatus status = eOk;
  // With no finished pages, or under the noFile test fault, nothing is written, and the step still
  // returns eOk after the document is dropped.
  if (!s.finished.empty() && !faults.noFile) {
    std::vector<AssembledPage> pages;
    // Each page hands over both its disk file and a pointer to its in-memory text.
    for (const State::Page& p : s.finished) pages.push_back({p.file, &p.pdf, p.rotate});
    if (faults.extraPage) pages.push_back(pages.back());
    std::string bytes, error;
    foundation::FileResult written;
    if (!faults.emptyFile && !assemblePages(pages, bytes, error)) {
      s.failure = error;
      status = eFileAccessErr;
    } else if (!(written = s.work.write(bytes)) || !(written = s.work.commit())) {
      s.failure = written.error;
      status = eFileAccessErr;
    } else {
      if (faults.hiddenOutput) (void)foundation::setHiddenFlag(s.work.target(), true);
      if (plotCallsLogged()) publishLog().documents.push_back(s.work.target());
    }
  }
  // Whether the document succeeded or failed, it is dropped, and the engine waits for another
  // beginDocument or for endPlot.
  s.dropDocument();
  s.phase = State::Phase::kPlot;
  return s.done(step, status);
}

ErrorStatus PlotEngine::endPlot(void*) {
  State& s = *state_;
  constexpr PublishStep step = PublishStep::kEndPlot;
  // endPlot is accepted from any phase after beginPlot.
  if (s.phase == State::Phase::kIdle) return s.done(step, eNotApplicable);
  if (auto fault = injected(step)) return s.done(step, *fault);
  s.dropDocument();  // a document still open is abandoned: no file
  s.endPlotState();
  s.phase = State::Phase::kIdle;
  return s.done(step, eOk);
}

const std::string& PlotEngine::failureReason() const { return state_->failure; }

// Works in any phase: the open document is dropped and the plotting flag released before the
// engine deletes itself. The engine must not be used after this call.
void PlotEngine::destroy() {
  state_->dropDocument();
  state_->endPlotState();
  if (plotCallsLogged()) publishLog().calls.push_back({L"destroy", 0, eOk});
  delete this;
}

PublishLog& publishLog() {
  // Allocated once and never deleted, so no destructor ever runs on the log; the faults below are
  // kept the same way.
  static auto* log = new PublishLog;
  return *log;
}

PublishEngineFaults& publishEngineFaults() {
  static auto* faults = new PublishEngineFaults;
  return *faults;
}

// Clears the log and all faults between tests. Because injected counts calls from the log, this
// also restarts its occurrence counting.
void resetPublishEngine() {
  publishLog() = {};
  publishEngineFaults() = {};
}

}  // namespace cad
