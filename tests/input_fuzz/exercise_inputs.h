#pragma once
// What the fuzzers and the corpus replay do with one input of each kind the plug-in reads from outside: an XML
// document, a JSON text, a PDF file, and the pending job's snapshot with its journal. Each is read, and what was
// read is used as the rest of the system uses it; a crash, an exception or a broken promise (a result that is
// neither read nor refused with a reason) is a failure. Each returns whether all went well.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/json.h"
#include "foundation/xml.h"
#include "graphics/pdf_document.h"
#include "plot/pending_job_snapshot.h"
#include "plot/pending_job_text.h"
#include "plot/print_jobs.h"

namespace fuzzinputs {

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process's own for the files an input is written to, made once.
inline const std::filesystem::path& scratchFolder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path made = std::filesystem::temp_directory_path() / ("quodl-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(made);
    return made;
  }();
  return folder;
}

inline void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline int visitXml(const foundation::XmlElement& element, int depth) {
  if (depth > 64) return 0;
  int count = 1;
  (void)element.name();
  (void)element.text();
  (void)element.attribute("name");
  for (const foundation::XmlElement& child : element.elements()) count += visitXml(child, depth + 1);
  return count;
}

inline bool exerciseXml(const std::uint8_t* data, std::size_t size) {
  const foundation::XmlResult read = foundation::parseXml(bytesOf(data, size));
  if (!read) return !read.error.empty();
  return !read.rootElement || visitXml(read.rootElement, 0) > 0;
}

// A text read is written again and reads back as the same value.
inline bool exerciseJson(const std::uint8_t* data, std::size_t size) {
  const foundation::JsonResult read = foundation::parseJson(bytesOf(data, size));
  if (!read) return !read.error.empty();
  const foundation::JsonText written = foundation::serializeJson(read.value);
  if (!written) return !written.error.empty();
  const foundation::JsonResult again = foundation::parseJson(written.text);
  return again && again.value == read.value;
}

// A PDF opened is intact: every page has its boxes and its turn.
inline bool exercisePdf(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = scratchFolder() / "input.pdf";
  writeBytes(file, bytesOf(data, size));
  std::string error;
  const std::unique_ptr<graphics::PdfDocument> document = graphics::PdfDocument::open(file, &error);
  if (!document) return !error.empty();
  for (std::size_t number = 1; number <= document->pageCount(); ++number) {
    const std::optional<graphics::PdfPage> page = document->page(number);
    if (!page) return false;
    const graphics::PdfRect crop = page->boxRect(graphics::PdfBox::crop);
    (void)page->drawingTransform(graphics::PdfBox::crop, crop, page->rotationAngle(), true);
  }
  return !document->page(document->pageCount() + 1);
}

// The input is the snapshot's text, then, after a NUL byte, the journal's records: written after the first line
// that names that text (so that the reader applies them), or in place of the whole journal when they begin with
// "!". Whether the reader took a job from them, into `job`.
inline bool loadPendingJob(std::string_view input, VexBatchPrintPendingJob& job) {
  static const bool placed = [] {
    setenv("XDG_DATA_HOME", (scratchFolder() / "support").c_str(), 1);
    return true;
  }();
  (void)placed;
  const std::size_t split = input.find('\0');
  const std::string_view snapshot = input.substr(0, split);
  const std::filesystem::path snapshotPath = vexBatchPendingJobSnapshotPath();
  std::filesystem::remove_all(snapshotPath.parent_path());
  std::filesystem::create_directories(snapshotPath.parent_path());
  writeBytes(snapshotPath, snapshot);
  if (split != std::string_view::npos) {
    std::string_view records = input.substr(split + 1);
    std::string journal;
    if (records.starts_with("!")) {
      records.remove_prefix(1);
    } else {
      // The line a journal of this snapshot starts with: it names the snapshot by what it means.
      const std::optional<VexBatchPendingJobOnDisk> disk = vexBatchReadPendingJobOnDisk();
      journal = "{\"journal\":1,\"snapshot\":\"" + (disk ? disk->identity : std::string()) + "\"}\n";
    }
    journal += records;
    writeBytes(vexBatchPendingJobJournalPath(), journal);
  }
  const bool loaded = vexBatchLoadPendingJobSnapshot(job);
  std::filesystem::remove_all(snapshotPath.parent_path());
  return loaded;
}

// A job read is resumable: active, with pages left and a place for its output.
inline bool exercisePendingJob(const std::uint8_t* data, std::size_t size) {
  VexBatchPrintPendingJob job;
  return !loadPendingJob(bytesOf(data, size), job) || (job.active && !job.pages.empty() && !job.outputPath.empty());
}

}  // namespace fuzzinputs
