#include "plot/pending_job_text.h"

#include <cstdio>
#include <utility>

#include "foundation/iso8601.h"
#include "foundation/json.h"
#include "foundation/text.h"
#include "plot/file_content.h"

namespace {

using foundation::Json;

constexpr char kGenerator[] = "Quodline pending job 1.0.0-beta.9";
// Where the page list stands in the text of the snapshot without its pages: the top level's keys are indented by
// two, and a text value never holds a raw line break, so this is found once and only there.
constexpr std::string_view kEmptyPageList = "\n  \"pages\": []";
constexpr std::string_view kEmptyDoneList = "\n  \"donePages\": []";
// A page object's lines in the page list: inside the top level's object and its array.
constexpr std::string_view kPageIndent = "    ";

std::string utf8(const std::wstring& text) { return foundation::utf8FromWideLossy(text); }

bool convertsToUtf8(const std::wstring& text) { return foundation::utf8FromWide(text).has_value(); }

bool jobTextsAreWritable(const VexBatchPrintPendingJob& job) {
  for (const std::wstring* text : {&job.drawingPath, &job.outputPath, &job.nameTemplate, &job.styleSheet}) {
    if (!convertsToUtf8(*text)) return false;
  }
  for (const VexBatchPrintOwnOutput& own : job.ownOutputs) {
    if (!convertsToUtf8(own.path)) return false;
  }
  return !job.committing || convertsToUtf8(job.committing->path);
}

// A list's element text as it stands in the top level's array.
std::optional<std::string> indentedElement(const Json& element) {
  const foundation::JsonText text = foundation::serializeJson(element);
  if (!text) return std::nullopt;
  std::string indented(kPageIndent);
  indented.reserve(text.text.size() + text.text.size() / 8);
  for (std::size_t i = 0; i + 1 < text.text.size(); ++i) {  // the trailing line break is the list's
    indented += text.text[i];
    if (text.text[i] == '\n') indented += kPageIndent;
  }
  return indented;
}

// The text with the list at `empty` (found once, as the page list is) filled with `elements`.
bool fillList(std::string& text, std::string_view empty, std::string_view key, std::span<const std::string> elements) {
  const std::size_t at = text.find(empty);
  if (at == std::string::npos) return false;
  std::string list = "\n  \"" + std::string(key) + "\": [";
  for (std::size_t i = 0; i < elements.size(); ++i) {
    list += i == 0 ? "\n" : ",\n";
    list += elements[i];
  }
  list += elements.empty() ? "]" : "\n  ]";
  text.replace(at, empty.size(), list);
  return true;
}

}  // namespace

nlohmann::json vexBatchPendingPageDictionary(VexBatchPrintPageSpec const& page) {
  Json paper = Json::object();
  paper["name"] = utf8(page.paper.name);
  paper["shortSide"] = page.paper.shortSide;
  paper["longSide"] = page.paper.longSide;
  Json object = Json::object();
  object["source"] = page.source == VexBatchPrintSourceModel ? kVexBatchPendingModelSource : "layout";
  object["name"] = utf8(page.name);
  object["layoutName"] = utf8(page.layoutName);
  object["minX"] = page.minX;
  object["minY"] = page.minY;
  object["maxX"] = page.maxX;
  object["maxY"] = page.maxY;
  object["layoutWindow"] = page.layoutWindow;
  object["exactPaperFrame"] = page.exactPaperFrame;
  object["paperOverridden"] = page.paperOverridden;
  object["contentScalePercent"] = page.contentScalePercent;
  object["outputIndex"] = page.outputIndex;
  object["paper"] = std::move(paper);
  return object;
}

std::optional<std::string> vexBatchPendingPageText(VexBatchPrintPageSpec const& page) {
  // Lossy conversion would write a text that comes back altered.
  if (!convertsToUtf8(page.name) || !convertsToUtf8(page.layoutName) || !convertsToUtf8(page.paper.name)) {
    return std::nullopt;
  }
  return indentedElement(vexBatchPendingPageDictionary(page));
}

std::optional<Json> vexBatchPendingOutputDictionary(VexBatchPrintPendingCommit const& output) {
  const std::optional<std::string> path = foundation::utf8FromWide(output.path);
  if (!path) return std::nullopt;
  return Json{{"path", *path},
              {"device", output.device},
              {"inode", output.inode},
              {"size", output.size},
              {"digest", output.digest}};
}

std::optional<std::string> vexBatchPendingDonePageText(VexBatchPrintDonePage const& done) {
  const std::optional<Json> output = vexBatchPendingOutputDictionary(done.output);
  if (!output || !convertsToUtf8(done.page.name) || !convertsToUtf8(done.page.layoutName) ||
      !convertsToUtf8(done.page.paper.name)) {
    return std::nullopt;
  }
  return indentedElement(Json{{"page", vexBatchPendingPageDictionary(done.page)}, {"output", *output}});
}

std::optional<std::string> vexBatchPendingJobText(VexBatchPrintPendingJob const& job, std::string_view state,
                                                  std::span<const std::string> pageTexts,
                                                  std::span<const std::string> doneTexts, std::string& error) {
  if (!job.active || pageTexts.empty() || job.outputPath.empty()) {
    error = "the job has nothing to resume";
    return std::nullopt;
  }
  if (!jobTextsAreWritable(job)) {
    error = "a text of the job is not valid Unicode";
    return std::nullopt;
  }
  Json snapshot = Json::object();
  snapshot["schemaVersion"] = 1;
  snapshot["generator"] = kGenerator;
  snapshot["savedAt"] = foundation::iso8601Now();
  snapshot["state"] = std::string(state);
  snapshot["drawingPath"] = utf8(job.drawingPath);
  snapshot["outputPath"] = utf8(job.outputPath);
  snapshot["nameTemplate"] = utf8(job.nameTemplate);
  snapshot["styleSheet"] = utf8(job.styleSheet);
  snapshot["merged"] = job.merged;
  snapshot["overwriteExisting"] = job.overwriteExisting;
  snapshot["totalPageCount"] = job.totalPageCount;
  snapshot["completedPageCount"] = job.completedPageCount;
  snapshot["pages"] = Json::array();
  snapshot["donePages"] = Json::array();
  if (!job.ownOutputs.empty()) {
    Json own = Json::array();
    for (const VexBatchPrintOwnOutput& output : job.ownOutputs) {
      own.push_back(Json{{"outputIndex", output.outputIndex}, {"path", utf8(output.path)}});
    }
    snapshot["ownOutputs"] = std::move(own);
  }
  // Only a job that no run can finish has one; a snapshot without it (an older one too) is a job to resume.
  if (!job.blockedReason.empty()) snapshot["blockedReason"] = utf8(job.blockedReason);
  if (job.committing) snapshot["committing"] = *vexBatchPendingOutputDictionary(*job.committing);
  const foundation::JsonText top = foundation::serializeJson(snapshot);
  std::string text = top ? top.text : std::string();
  std::size_t size = text.size() + 16;
  for (const std::string& page : pageTexts) size += page.size() + 2;
  for (const std::string& done : doneTexts) size += done.size() + 2;
  text.reserve(size);
  if (!top || !fillList(text, kEmptyPageList, "pages", pageTexts) ||
      !fillList(text, kEmptyDoneList, "donePages", doneTexts)) {
    error = "the job cannot be written as JSON";
    return std::nullopt;
  }
  return text;
}

std::string vexBatchPendingJobIdentity(VexBatchPrintPendingJob const& job, std::span<const std::string> pageTexts) {
  // FNV-1a over the header's JSON and each page's text: a changed value anywhere changes it; no adversary chooses
  // the job.
  std::uint64_t hash = kVexBatchDigestStart;
  const auto mix = [&hash](std::string_view bytes) {
    hash = vexBatchDigest(bytes, hash);
    hash = vexBatchDigest("\xff", hash);  // ends each part, so that no two lists of parts run together alike
  };
  const Json header = Json::array({utf8(job.drawingPath), utf8(job.outputPath), utf8(job.nameTemplate),
                                   utf8(job.styleSheet), job.merged, job.overwriteExisting, job.totalPageCount,
                                   job.completedPageCount});
  mix(header.dump(-1, ' ', false, Json::error_handler_t::replace));
  for (const std::string& page : pageTexts) mix(page);
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}
