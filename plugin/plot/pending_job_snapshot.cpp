#include "plot/pending_job_snapshot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include "cad/base/command_line.h"
#include "core/call_trace.h"
#include "core/host_bridge.h"
#include "foundation/files.h"
#include "foundation/json.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/transforms.h"
#include "foundation/uuid.h"
#include "pdf/output_verification.h"
#include "plot/file_content.h"
#include "plot/output_naming.h"
#include "plot/pending_job_claim.h"
#include "plot/pending_job_journal.h"
#include "plot/pending_job_text.h"

namespace {

using foundation::Json;

constexpr char kSnapshotName[] = "pending-job.json";
constexpr char kJournalName[] = "pending-job.journal";
// Beside the current folder (pending_job_claim.h), under the same base.
constexpr char kLegacyFolderName[] = "QuodlineBatchPrint";
// A staged job lists the sheets of one drawing; a count beyond this is a damaged or foreign file.
constexpr std::int64_t kMostPagesInJob = 100000;
// Far more than that many pages take, so a huge file is refused before it is parsed.
constexpr std::size_t kMostSnapshotBytes = 64u << 20;

std::string utf8(const std::wstring& text) { return foundation::utf8FromWideLossy(text); }

// Reading: a value of another kind than the file's own counts as missing, as a missing key does. A value of the
// right kind that no job of this system can hold refuses the whole snapshot (std::nullopt).

std::wstring textOf(const Json& object, std::string_view key) {
  const std::optional<std::string> text = foundation::jsonString(object, key);
  return text ? foundation::wideFromUtf8Lossy(*text) : std::wstring();
}

bool flagOf(const Json& object, std::string_view key) { return foundation::jsonBool(object, key).value_or(false); }

std::optional<double> finiteNumberOf(const Json& object, std::string_view key) {
  const std::optional<double> number = foundation::jsonNumber(object, key);
  if (!number) return 0.0;
  if (!std::isfinite(*number)) return std::nullopt;
  return number;
}

std::optional<std::uint64_t> countOf(const Json& object, std::string_view key) {
  const Json* member = foundation::jsonMember(object, key);
  if (member == nullptr || !member->is_number()) return 0;
  const std::optional<std::int64_t> count = foundation::jsonInteger(*member);
  if (!count || *count < 0 || *count > kMostPagesInJob) return std::nullopt;
  return static_cast<std::uint64_t>(*count);
}

bool hasParentStep(const std::string& path) {
  const std::vector<std::string> components = foundation::pathComponents(path);
  return std::find(components.begin(), components.end(), "..") != components.end();
}

// Where the executor writes: a full path that does not climb out of the folders it names.
bool isPlausibleOutputPath(const std::wstring& path) {
  const std::string system = utf8(path);
  return foundation::isAbsolutePath(system) && !hasParentStep(system) && system.find('\0') == std::string::npos;
}

bool isPlausibleDrawingPath(const std::wstring& path) {
  if (path.empty()) return true;
  const std::string system = foundation::expandingTildeInPath(utf8(path));
  return foundation::isAbsolutePath(system) && !hasParentStep(system) && system.find('\0') == std::string::npos;
}

// A plot-style file is named, never located: it is looked up in the host's plot-style folder.
bool isPlausibleStyleName(const std::wstring& name) {
  return name.find_first_of(std::wstring(L"/\0", 2)) == std::wstring::npos && name != L"." && name != L"..";
}

std::optional<VexBatchPrintPageSpec> pageFrom(const Json& object) {
  VexBatchPrintPageSpec page;
  page.source = foundation::jsonString(object, "source") == kVexBatchPendingModelSource ? VexBatchPrintSourceModel
                                                                                        : VexBatchPrintSourceLayout;
  page.name = textOf(object, "name");
  page.layoutName = textOf(object, "layoutName");
  const std::pair<const char*, double*> box[] = {
      {"minX", &page.minX}, {"minY", &page.minY}, {"maxX", &page.maxX}, {"maxY", &page.maxY}};
  for (const auto& [key, field] : box) {
    const std::optional<double> value = finiteNumberOf(object, key);
    if (!value) return std::nullopt;
    *field = *value;
  }
  page.layoutWindow = flagOf(object, "layoutWindow");
  page.exactPaperFrame = flagOf(object, "exactPaperFrame");
  page.paperOverridden = flagOf(object, "paperOverridden");
  const std::optional<double> scale = foundation::jsonNumber(object, "contentScalePercent");
  page.contentScalePercent = scale ? std::clamp(*scale, 1.0, 100.0) : 100.0;
  const std::optional<std::uint64_t> index = countOf(object, "outputIndex");
  if (!index) return std::nullopt;
  page.outputIndex = *index;

  static const Json kNoPaper = Json::object();
  const Json* paperMember = foundation::jsonMember(object, "paper");
  const Json& paper = paperMember != nullptr && paperMember->is_object() ? *paperMember : kNoPaper;
  page.paper.name = textOf(paper, "name");
  const std::optional<double> shortSide = finiteNumberOf(paper, "shortSide");
  const std::optional<double> longSide = finiteNumberOf(paper, "longSide");
  if (!shortSide || !longSide || *shortSide < 0 || *longSide < 0) return std::nullopt;
  page.paper.shortSide = *shortSide;
  page.paper.longSide = *longSide;
  return page;
}

// An output's record under `key`: its path, the file (device, inode) and what it holds (size, digest); a field of
// another form counts as none.
std::optional<VexBatchPrintPendingCommit> outputAt(const Json& object, std::string_view key) {
  const Json* member = foundation::jsonMember(object, key);
  if (member == nullptr || !member->is_object()) return std::nullopt;
  const std::optional<std::string> path = foundation::jsonString(*member, "path");
  if (!path || !isPlausibleOutputPath(foundation::wideFromUtf8Lossy(*path))) return std::nullopt;
  VexBatchPrintPendingCommit output{foundation::wideFromUtf8Lossy(*path)};
  const std::pair<const char*, std::uint64_t*> numbers[] = {
      {"device", &output.device}, {"inode", &output.inode}, {"size", &output.size}, {"digest", &output.digest}};
  for (const auto& [name, field] : numbers) {
    const Json* number = foundation::jsonMember(*member, name);
    if (number == nullptr || !number->is_number_unsigned()) return std::nullopt;
    *field = number->get<std::uint64_t>();
  }
  return output;
}

// The output being put in place when the snapshot was written; a field of another form counts as none, so the
// output is plotted again as it would be without it.
std::optional<VexBatchPrintPendingCommit> commitFrom(const Json& root) { return outputAt(root, "committing"); }

// Whether the file at the output's path holds what was recorded of it: a rename keeps the bytes, and so do a
// chmod, a hard link, an xattr or a copy; a file cut short, changed or copied over does not.
bool holdsRecordedContent(const VexBatchPrintPendingCommit& output) {
  const std::optional<VexBatchFileContent> there = vexBatchFileContentAt(utf8(output.path));
  return there && vexBatchSameContent(*there, {0, 0, output.size, output.digest});
}

// Whether the output being put in place is there: the work file's bytes under its new name, whole. Then its pages
// are done; anything else (nothing there, or the user's own file) is plotted again.
bool commitCompleted(const VexBatchPrintPendingJob& job) {
  return holdsRecordedContent(*job.committing) &&
         quodl::finalizePdfOutput(utf8(job.committing->path), job.merged ? job.pages.size() : 1);
}

// The job without the output a kill interrupted after it was put in place: the first page of a split job, every
// page of a merged one.
void dropCommittedOutput(VexBatchPrintPendingJob& job) {
  if (job.committing && commitCompleted(job)) {
    const std::size_t done = job.merged ? job.pages.size() : 1;
    cad::acutPrintf(L"\nQuodline: the interrupted job had written \"%ls\"; it is not plotted again.",
                    job.committing->path.c_str());
    if (!job.merged) job.donePages.push_back({job.pages.front(), *job.committing});
    job.completedPageCount += done;
    job.pages.erase(job.pages.begin(), job.pages.begin() + static_cast<std::ptrdiff_t>(done));
  }
  job.committing.reset();
}

// Every page counted done whose PDF is gone or holds other bytes than were put in place goes back before the
// pages left, to be plotted again under its own name: a changed file at that name is the job's own and its plot
// replaces it. Each is said on the command line, and counted in the job for the panel.
void replotChangedPages(VexBatchPrintPendingJob& job) {
  std::vector<VexBatchPrintPageSpec> again;
  std::vector<VexBatchPrintDonePage> kept;
  for (VexBatchPrintDonePage& done : job.donePages) {
    const std::optional<VexBatchFileContent> there = vexBatchFileContentAt(utf8(done.output.path));
    if (there && vexBatchSameContent(*there, {0, 0, done.output.size, done.output.digest})) {
      kept.push_back(std::move(done));
      continue;
    }
    if (there) {
      ++job.replotChanged;
      job.ownOutputs.push_back({done.page.outputIndex, done.output.path});
    } else {
      ++job.replotGone;
    }
    cad::acutPrintf(L"\nQuodline: the PDF of page %llu, \"%ls\", %ls; it is plotted again.",
                    static_cast<unsigned long long>(done.page.outputIndex), done.output.path.c_str(),
                    there ? L"was replaced" : L"is gone");
    again.push_back(std::move(done.page));
  }
  job.donePages = std::move(kept);
  job.completedPageCount -= std::min<std::uint64_t>(again.size(), job.completedPageCount);
  job.pages.insert(job.pages.begin(), std::make_move_iterator(again.begin()), std::make_move_iterator(again.end()));
}

struct JobRead {
  std::optional<VexBatchPrintPendingJob> job;
  std::string refusal;  // why there is none
};

JobRead refusedJob(std::string reason) { return {std::nullopt, std::move(reason)}; }

JobRead jobFrom(std::string_view data) {
  const foundation::JsonResult parsed = foundation::parseJson(data);
  if (!parsed || !parsed.value.is_object()) return refusedJob("it is not a JSON object");
  const Json& root = parsed.value;
  if (foundation::jsonInteger(root, "schemaVersion") != 1) return refusedJob("its schema version is not 1");
  const Json* pages = foundation::jsonMember(root, "pages");
  if (pages == nullptr || !pages->is_array() || pages->size() > static_cast<std::size_t>(kMostPagesInJob)) {
    return refusedJob("it has no usable page list");
  }

  VexBatchPrintPendingJob job;
  job.drawingPath = textOf(root, "drawingPath");
  job.outputPath = textOf(root, "outputPath");
  job.nameTemplate = textOf(root, "nameTemplate");
  job.styleSheet = textOf(root, "styleSheet");
  job.merged = flagOf(root, "merged");
  job.overwriteExisting = flagOf(root, "overwriteExisting");
  const std::optional<std::uint64_t> total = countOf(root, "totalPageCount");
  const std::optional<std::uint64_t> completed = countOf(root, "completedPageCount");
  if (!total || !completed) return refusedJob("its page counts are impossible");
  job.committing = commitFrom(root);
  job.blockedReason = textOf(root, "blockedReason");

  // Every page listed is a page of the job: one left out would be skipped by the resume without a word.
  for (std::size_t index = 0; index < pages->size(); ++index) {
    const Json& element = (*pages)[index];
    std::optional<VexBatchPrintPageSpec> page =
        element.is_object() ? pageFrom(element) : std::optional<VexBatchPrintPageSpec>();
    if (!page || page->name.empty() || !foundation::jsonString(element, "name")) {
      return refusedJob("page " + std::to_string(index + 1) + " is damaged");
    }
    job.pages.push_back(std::move(*page));
  }
  if (const Json* done = foundation::jsonMember(root, "donePages"); done != nullptr && done->is_array()) {
    for (std::size_t index = 0; index < done->size(); ++index) {
      const Json& element = (*done)[index];
      const Json* pageMember = element.is_object() ? foundation::jsonMember(element, "page") : nullptr;
      std::optional<VexBatchPrintPageSpec> page =
          pageMember != nullptr && pageMember->is_object() ? pageFrom(*pageMember) : std::nullopt;
      std::optional<VexBatchPrintPendingCommit> output = outputAt(element, "output");
      if (!page || page->name.empty() || !output) {
        return refusedJob("page done " + std::to_string(index + 1) + " is damaged");
      }
      job.donePages.push_back({std::move(*page), std::move(*output)});
    }
  }
  if (const Json* own = foundation::jsonMember(root, "ownOutputs"); own != nullptr && own->is_array()) {
    for (const Json& element : *own) {
      const std::optional<std::string> path = element.is_object() ? foundation::jsonString(element, "path") : std::nullopt;
      const std::optional<std::uint64_t> index = element.is_object() ? countOf(element, "outputIndex") : std::nullopt;
      if (!path || !index || !isPlausibleOutputPath(foundation::wideFromUtf8Lossy(*path))) {
        return refusedJob("its pages to plot again are damaged");
      }
      job.ownOutputs.push_back({*index, foundation::wideFromUtf8Lossy(*path)});
    }
  }
  if (job.pages.empty() || job.outputPath.empty()) return refusedJob("it holds no pages or no output");
  if (!isPlausibleOutputPath(job.outputPath) || !isPlausibleDrawingPath(job.drawingPath) ||
      !isPlausibleStyleName(job.styleSheet)) {
    return refusedJob("its paths are implausible");
  }

  // The pages done and the pages left make up the job.
  job.completedPageCount = *completed;
  job.totalPageCount = *total != 0 ? *total : *completed + job.pages.size();
  if (job.totalPageCount != *completed + job.pages.size()) return refusedJob("its pages do not add up to its total");
  if (job.donePages.size() > *completed) return refusedJob("it lists more pages done than it counts");
  for (const VexBatchPrintPageSpec& page : job.pages) {
    if (page.outputIndex > job.totalPageCount) return refusedJob("a page's output number is beyond the total");
  }
  job.active = true;
  return {std::move(job), {}};
}

// The journal's way of naming a page: enough to tell it from the job's other pages.
std::optional<Json> pageIdentity(const VexBatchPrintPageSpec& page) {
  const std::optional<std::string> name = foundation::utf8FromWide(page.name);
  if (!name) return std::nullopt;
  return Json{{"name", *name}, {"outputIndex", page.outputIndex}};
}

std::optional<std::string> oneLine(const Json& record) {
  try {
    return record.dump(-1, ' ', false, Json::error_handler_t::strict);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Whether a record's page is the job's page after the `done` ones.
bool isPageAfter(const Json* page, const VexBatchPrintPendingJob& job, std::size_t done) {
  if (page == nullptr || done >= job.pages.size()) return false;
  const std::optional<std::string> name = foundation::jsonString(*page, "name");
  const std::optional<std::int64_t> index = foundation::jsonInteger(*page, "outputIndex");
  const VexBatchPrintPageSpec& next = job.pages[done];
  return name && index && *index >= 0 && static_cast<std::uint64_t>(*index) == next.outputIndex &&
         foundation::utf8FromWide(next.name) == *name;
}

// Applies the journal's records in order; why not, when one is damaged or names another page than the next.
// The pages it counts done go into the job's pages done with their files.
std::optional<std::string> applyJournal(const std::vector<std::string>& records, VexBatchPrintPendingJob& job) {
  std::size_t done = 0;
  for (std::size_t n = 0; n < records.size(); ++n) {
    const std::string where = " (record " + std::to_string(n + 1) + ")";
    const foundation::JsonResult parsed = foundation::parseJson(records[n]);
    if (!parsed || !parsed.value.is_object()) return "its journal is damaged" + where;
    const Json& record = parsed.value;
    const Json* page = foundation::jsonMember(record, "page");
    const Json* donePage = foundation::jsonMember(record, "done");
    if (foundation::jsonMember(record, "committing") != nullptr && donePage == nullptr) {
      std::optional<VexBatchPrintPendingCommit> commit = commitFrom(record);
      if (!commit) return "its journal is damaged" + where;
      // A split job's output holds its next page; a merged job's all its pages.
      if (job.merged ? page != nullptr : !isPageAfter(page, job, done)) {
        return "its journal names a page the job does not have next" + where;
      }
      job.committing = std::move(commit);
    } else if (donePage != nullptr && page == nullptr) {
      if (job.merged || !isPageAfter(donePage, job, done) ||
          foundation::jsonInteger(record, "completed") !=
              static_cast<std::int64_t>(job.completedPageCount + done + 1)) {
        return "its journal names a page the job does not have next" + where;
      }
      // Whether its file is still what was put there is asked of every page done alike, after the records.
      const std::optional<VexBatchPrintPendingCommit> output = outputAt(record, "output");
      if (!output) return "its journal is damaged" + where;
      const bool named = std::any_of(job.donePages.begin(), job.donePages.end(),
                                     [&](const VexBatchPrintDonePage& earlier) { return earlier.output.path == output->path; });
      if (named) return "its journal names one file for two pages" + where;
      job.donePages.push_back({job.pages[done], *output});
      ++done;
      job.committing.reset();
    } else {
      return "its journal is damaged" + where;
    }
  }
  job.pages.erase(job.pages.begin(), job.pages.begin() + static_cast<std::ptrdiff_t>(done));
  job.completedPageCount += done;
  return std::nullopt;
}

// What tells the job's snapshot from another: its identity as its writer made it.
std::string identityOf(const VexBatchPrintPendingJob& job) {
  std::vector<std::string> texts;
  texts.reserve(job.pages.size());
  for (const VexBatchPrintPageSpec& page : job.pages) {
    std::optional<std::string> text = vexBatchPendingPageText(page);
    if (!text) return {};
    texts.push_back(std::move(*text));
  }
  return vexBatchPendingJobIdentity(job, texts);
}

// Why a journal of another snapshot cannot be dropped: it counts pages done beyond the snapshot's count, so it
// is no journal the snapshot replaced.
std::optional<std::string> foreignJournalRefusal(const std::vector<std::string>& records, std::uint64_t completed) {
  for (std::size_t n = 0; n < records.size(); ++n) {
    const foundation::JsonResult parsed = foundation::parseJson(records[n]);
    if (!parsed || !parsed.value.is_object()) {
      return "its journal continues another snapshot and is damaged (record " + std::to_string(n + 1) + ")";
    }
    const std::optional<std::int64_t> count = foundation::jsonInteger(parsed.value, "completed");
    if (count && *count > static_cast<std::int64_t>(completed)) {
      return "its journal continues another snapshot, with " + std::to_string(*count) +
             " pages done where the snapshot has " + std::to_string(completed);
    }
  }
  return std::nullopt;
}

// The job read from the snapshot with its journal applied.
JobRead withJournal(JobRead loaded) {
  using Kind = VexBatchPendingJobJournalRead::Kind;
  const std::string path = vexBatchPendingJobJournalPath();
  const VexBatchPendingJobJournalRead journal = vexBatchReadPendingJobJournal(path);
  if (journal.kind == Kind::unreadable || journal.kind == Kind::damaged) return refusedJob(journal.error);
  if (journal.kind == Kind::none) return loaded;
  if (journal.snapshot == identityOf(*loaded.job)) {
    if (std::optional<std::string> refusal = applyJournal(journal.records, *loaded.job)) {
      return refusedJob(std::move(*refusal));
    }
    return loaded;
  }
  if (std::optional<std::string> refusal = foreignJournalRefusal(journal.records, loaded.job->completedPageCount)) {
    return refusedJob(std::move(*refusal));
  }
  // Left from before the snapshot's last whole write, which holds what it recorded.
  ::unlink(path.c_str());
  return loaded;
}

// A snapshot that cannot be used is kept beside, under a name of its own, and said once: it is gone from its
// place, so it is not read and refused again, and nothing of the job is lost. Its journal goes with it.
void setAside(const std::string& path, const std::string& reason) {
  const std::string folder = foundation::deletingLastPathComponent(path);
  const std::string name = "pending-job-refused-" + foundation::makeUuid();
  const std::string aside = foundation::appendingPathComponent(folder, name + ".json");
  const foundation::FileResult moved = foundation::moveItem(path, aside);
  std::wstring where = moved ? L"it was moved to \"" + foundation::wideFromUtf8Lossy(aside) + L"\""
                             : L"it stays where it is (" + foundation::wideFromUtf8Lossy(moved.error) + L")";
  const std::string journal = vexBatchPendingJobJournalPath();
  if (path == vexBatchPendingJobSnapshotPath() && foundation::itemExists(journal)) {
    const std::string journalAside = foundation::appendingPathComponent(folder, name + ".journal");
    const foundation::FileResult movedJournal = foundation::moveItem(journal, journalAside);
    where += movedJournal
                 ? L", its journal to \"" + foundation::wideFromUtf8Lossy(journalAside) + L"\""
                 : L"; its journal stays where it is (" + foundation::wideFromUtf8Lossy(movedJournal.error) + L")";
  }
  cad::acutPrintf(L"\nQuodline: the pending job in \"%ls\" cannot be resumed: %ls; %ls.",
                  foundation::wideFromUtf8Lossy(path).c_str(), foundation::wideFromUtf8Lossy(reason).c_str(),
                  where.c_str());
}

// A job's records moved away with their folder (renamed beside where it belongs) while no run was there to write
// them again: found at the next start among the folders beside the data folder, and brought back with their
// journal, said once. Only a snapshot of this system that is the user's own file is taken.
void bringBackMovedRecords(const std::string& current) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(current).parent_path();
  std::error_code error;
  fs::directory_iterator entries(folder.parent_path(), error);
  int looked = 0;
  for (; !error && entries != fs::directory_iterator() && looked < 4096; entries.increment(error), ++looked) {
    const fs::path candidate = entries->path();
    if (candidate == folder || !entries->is_directory(error) || entries->is_symlink(error)) continue;
    const std::string snapshot = (candidate / kSnapshotName).string();
    const foundation::ReadResult read = foundation::readOwnFile(snapshot, kMostSnapshotBytes);
    if (!read) continue;
    const foundation::JsonResult parsed = foundation::parseJson(read.data);
    const std::optional<std::string> generator =
        parsed && parsed.value.is_object() ? foundation::jsonString(parsed.value, "generator") : std::nullopt;
    if (!generator || !generator->starts_with("Quodline pending job")) continue;
    if (!foundation::createDirectory(folder.string(), true) || !foundation::moveItem(snapshot, current)) return;
    const std::string journal = (candidate / kJournalName).string();
    if (foundation::itemExists(journal)) static_cast<void>(foundation::moveItem(journal, vexBatchPendingJobJournalPath()));
    cad::acutPrintf(L"\nQuodline: an unfinished job's records were found in \"%ls\", moved from the data folder; "
                    L"they are back in \"%ls\".",
                    foundation::wideFromUtf8Lossy(candidate.string()).c_str(),
                    foundation::wideFromUtf8Lossy(folder.string()).c_str());
    return;
  }
}

// Moves a usable snapshot from the older place to the current one, where nothing stands yet.
void adoptLegacySnapshot(const std::string& current, const std::string& legacy) {
  if (foundation::itemExists(current)) return;
  if (!foundation::createDirectory(foundation::deletingLastPathComponent(current), true)) return;
  static_cast<void>(foundation::moveItem(legacy, current));
}

// The form two paths of one drawing share: standardised, case folded, composed.
std::string comparablePath(const std::wstring& path) {
  const std::optional<std::string> system = foundation::utf8FromWide(path);
  if (!system || system->empty()) return {};
  return foundation::normalizedNFC(foundation::caseFolded(foundation::standardizingPath(*system)));
}

}  // namespace

std::string vexBatchPendingJobSnapshotPath() {
  return foundation::appendingPathComponent(vexBatchPendingJobFolder(), kSnapshotName);
}

std::string vexBatchLegacyPendingJobSnapshotPath() {
  const std::string base = foundation::deletingLastPathComponent(vexBatchPendingJobFolder());
  return foundation::appendingPathComponent(foundation::appendingPathComponent(base, kLegacyFolderName),
                                            kSnapshotName);
}

std::string vexBatchPendingJobJournalPath() {
  return foundation::appendingPathComponent(vexBatchPendingJobFolder(), kJournalName);
}

bool vexBatchStorePendingJobText(std::string_view text, const std::string& identity, VexBatchPendingJobJournal& journal,
                                 std::string& error) {
  // Another process's job stays as it is.
  if (!vexBatchClaimPendingJob(error)) return false;
  const std::string path = vexBatchPendingJobSnapshotPath();
  if (const foundation::FileResult made =
          foundation::createDirectory(foundation::deletingLastPathComponent(path), true);
      !made) {
    error = made.error;
    return false;
  }
  // A folder in the file's place makes the final rename fail; the work file goes and the folder stays.
  // Not waiting for the disk: a crash of the host finds the old snapshot or the new one whole, and the waits
  // would cost a small sheet as much as plotting it.
  if (const foundation::FileResult written = foundation::writeFileAtomically(path, text, foundation::Flush::none);
      !written) {
    error = written.error;
    return false;
  }
  quodlTraceCall("pending job written");
  // What the journal added is in the text now; the journal that continues the text starts at once, so that a
  // snapshot without one is never what the job left. Bookkeeping, past the file services' fault seam; unlink
  // never takes a folder. A journal that cannot start leaves the snapshot as the whole record.
  ::unlink(vexBatchPendingJobJournalPath().c_str());
  std::string ignored;
  static_cast<void>(journal.restart(identity, ignored));
  vexBatchRemoveRecordsLeftInMovedFolder(kSnapshotName, kJournalName);
  return true;
}

bool vexBatchWritePendingJobSnapshot(VexBatchPrintPendingJob const& job, const std::optional<std::string>& state,
                                     std::string* error) {
  std::string reason;
  std::vector<std::string> pages;
  pages.reserve(job.pages.size());
  for (const VexBatchPrintPageSpec& page : job.pages) {
    std::optional<std::string> text = vexBatchPendingPageText(page);
    if (!text) {
      reason = "a text or number of a page cannot be written as it is";
      break;
    }
    pages.push_back(std::move(*text));
  }
  std::vector<std::string> done;
  done.reserve(job.donePages.size());
  for (const VexBatchPrintDonePage& page : job.donePages) {
    std::optional<std::string> text = vexBatchPendingDonePageText(page);
    if (!text) {
      reason = "a text or number of a page cannot be written as it is";
      break;
    }
    done.push_back(std::move(*text));
  }
  std::optional<std::string> text;
  if (reason.empty()) text = vexBatchPendingJobText(job, state.value_or("pending"), pages, done, reason);
  VexBatchPendingJobJournal journal(vexBatchPendingJobJournalPath());
  const bool written = text && vexBatchStorePendingJobText(*text, vexBatchPendingJobIdentity(job, pages), journal, reason);
  if (error) *error = written ? std::string() : reason;
  return written;
}

std::optional<VexBatchPendingJobOnDisk> vexBatchReadPendingJobOnDisk() {
  if (!vexBatchPendingJobClaimedElsewhere().empty()) return std::nullopt;
  const foundation::ReadResult read = foundation::readOwnFile(vexBatchPendingJobSnapshotPath(), kMostSnapshotBytes);
  if (!read) return std::nullopt;
  const JobRead loaded = jobFrom(read.data);
  if (!loaded.job) return std::nullopt;
  return VexBatchPendingJobOnDisk{identityOf(*loaded.job), loaded.job->completedPageCount};
}

bool vexBatchLoadPendingJobSnapshot(VexBatchPrintPendingJob& job, std::wstring* refusal) {
  if (refusal) refusal->clear();
  // A job another process runs is its own: its files change under a reader, and are not to be judged.
  if (const std::string holder = vexBatchPendingJobClaimedElsewhere(); !holder.empty()) {
    if (refusal) *refusal = foundation::wideFromUtf8Lossy(holder);
    return false;
  }
  const std::string current = vexBatchPendingJobSnapshotPath();
  const std::string legacy = vexBatchLegacyPendingJobSnapshotPath();
  // Only the user's own regular file: a link, a folder or someone else's file in its place is no snapshot.
  std::string path = current;
  foundation::ReadResult read = foundation::readOwnFile(current, kMostSnapshotBytes);
  if (!read && read.code == ENOENT) {
    // A journal without its snapshot: the host died while it removed a finished job.
    ::unlink(vexBatchPendingJobJournalPath().c_str());
    path = legacy;
    read = foundation::readOwnFile(legacy, kMostSnapshotBytes);
  }
  if (!read && read.code == ENOENT) {
    bringBackMovedRecords(current);
    path = current;
    read = foundation::readOwnFile(current, kMostSnapshotBytes);
  }
  const auto refuse = [&](const std::string& reason) {
    static_cast<void>(setAside(path, reason));  // where it went is said on the command line
    if (refusal) *refusal = foundation::wideFromUtf8Lossy(reason);
    return false;
  };
  if (!read) {
    if (read.code != ENOENT) return refuse(read.error);
    return false;
  }
  JobRead loaded = jobFrom(read.data);
  // What the job did since its snapshot was written whole; only the current place has a journal.
  if (loaded.job && path == current) loaded = withJournal(std::move(loaded));
  if (!loaded.job) return refuse(loaded.refusal);
  dropCommittedOutput(*loaded.job);
  // What the job counts done is what is on disk, by content: a page whose PDF is gone or changed is plotted again.
  replotChangedPages(*loaded.job);
  loaded.job->resumed = true;
  if (path == legacy) adoptLegacySnapshot(current, legacy);
  if (loaded.job->pages.empty()) {
    // The job was done but for its snapshot's removal.
    vexBatchRemovePendingJobSnapshot();
    return false;
  }
  job = std::move(*loaded.job);
  return true;
}

void vexBatchRemovePendingJobSnapshot() {
  if (!vexBatchPendingJobClaimedElsewhere().empty()) return;
  // The snapshot before its journal: a journal without its snapshot is never read, a snapshot without its
  // journal would offer pages that are done.
  static_cast<void>(foundation::removeFile(vexBatchPendingJobSnapshotPath()));
  ::unlink(vexBatchPendingJobJournalPath().c_str());
  static_cast<void>(foundation::removeFile(vexBatchLegacyPendingJobSnapshotPath()));
}

void vexBatchRemoveOrphanPendingJobJournal() {
  if (!vexBatchPendingJobClaimedElsewhere().empty()) return;
  struct stat file {};
  if (::lstat(vexBatchPendingJobSnapshotPath().c_str(), &file) != 0 && errno == ENOENT) {
    ::unlink(vexBatchPendingJobJournalPath().c_str());
  }
}

std::optional<std::string> vexBatchPendingPageDoneRecord(VexBatchPrintPageSpec const& page, std::uint64_t completed,
                                                         VexBatchPrintPendingCommit const& output) {
  const std::optional<Json> done = pageIdentity(page);
  const std::optional<Json> file = vexBatchPendingOutputDictionary(output);
  if (!done || !file) return std::nullopt;
  return oneLine(Json{{"done", *done}, {"completed", completed}, {"output", *file}});
}

std::optional<std::string> vexBatchPendingCommitRecord(VexBatchPrintPageSpec const* page,
                                                       VexBatchPrintPendingCommit const& commit) {
  const std::optional<Json> file = vexBatchPendingOutputDictionary(commit);
  if (!file) return std::nullopt;
  Json record = {{"committing", *file}};
  if (page != nullptr) {
    const std::optional<Json> identity = pageIdentity(*page);
    if (!identity) return std::nullopt;
    record["page"] = *identity;
  }
  return oneLine(record);
}

bool vexBatchPendingJobMatchesCurrentDrawing(VexBatchPrintPendingJob const& job) {
  if (job.drawingPath.empty()) return true;
  const std::string current = comparablePath(vexBatchCurrentDrawingPath());
  return !current.empty() && current == comparablePath(job.drawingPath);
}

std::wstring vexBatchOtherDrawingRefusal(VexBatchPrintPendingJob const& job) {
  return L"This job belongs to another DWG: " + job.drawingPath + L"; open it before resuming";
}
