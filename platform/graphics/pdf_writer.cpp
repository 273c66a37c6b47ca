/*
 * Writes a new PDF whose pages are built from pages of other PDF documents, each drawn as a form
 * XObject and placed by transforms and clips. A page is opened with beginPage, filled with content
 * stream operators by saveGState, restoreGState, clipToRect, concatCTM and drawPage, and closed by
 * endPage, which builds its page dictionary. close ends any open page and writes the whole file in
 * one go. State keeps only the first failure; later calls still run, but close then writes nothing
 * and reports that failure. The source documents are held in State until the file is written,
 * since their stream data is read only then.
 */
#include "graphics/pdf_writer.h"

#include <qpdf/PDFVersion.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <exception>
#include <map>
#include <string>
#include <string_view>

#include "foundation/files.h"
#include "foundation/paths.h"
#include "graphics/pdf_font_sharing.h"
#include "pdf_numbers.h"
#include "pdf_page_data.h"
#include "pdf_qpdf_errors.h"

namespace graphics {

namespace {

// Ten decimals at most: far finer than any device resolves.
void appendNumber(std::string& out, double value) { appendPdfNumber(out, value, 10); }

// Writes each value followed by a space, then the operator and a newline: six matrix values with
// "cm" give six numbers, then "cm" and a newline.
void appendNumbers(std::string& out, std::initializer_list<double> values, const char* op) {
  for (double v : values) {
    appendNumber(out, v);
    out += ' ';
  }
  out += op;
  out += '\n';
}

// NaN and infinities are refused before they reach the content stream, since PDF has no number
// syntax for them.
bool allFinite(std::initializer_list<double> values) {
  for (double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

}  // namespace

struct PdfWriter::State {
  std::string path;
  // The documents whose pages were drawn: their stream data is read when the file is written. Declared
  // before the new document, which refers to them, so that it goes first.
  std::map<QPDF*, std::shared_ptr<PdfPage::Data>> sources;
  QPDF out;
  PDFVersion version{1, 4, 0};  // the least that carries a page's transparency group
  std::string error;            // the first failure; nothing is written once set
  bool closed = false;

  // Per-page state: beginPage sets it up and endPage clears it.
  bool inPage = false;
  PdfRect mediaBox;
  std::string content;
  // Count of "q" operators not yet matched by "Q" on the current page; restoreGState refuses to go
  // below zero, and endPage closes the rest.
  int savedStates = 0;
  // The page's /XObject resources, and the name given to each copied form, keyed by its object id,
  // so that a form drawn twice on a page is named once.
  QPDFObjectHandle xobjects;
  std::map<QPDFObjGen, std::string> formNames;

  // Only the first message is kept; later failures do not overwrite it.
  void fail(const std::string& text) {
    if (error.empty()) error = text;
  }
  // Drawing calls are accepted only while a page is open and before close; otherwise the reason is
  // recorded and the call does nothing.
  bool requirePage(const char* operation) {
    if (closed) {
      fail(std::string(operation) + " after the PDF was closed");
      return false;
    }
    if (!inPage) {
      fail(std::string(operation) + " outside a page");
      return false;
    }
    return true;
  }
};

PdfWriter::PdfWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
PdfWriter::~PdfWriter() = default;

// The path is checked up front, so a bad path fails at creation rather than after every page has
// been drawn. A name that is empty, a slash, dot or dot-dot, or a path ending in a slash is
// refused, and the folder must exist and be writable.
std::unique_ptr<PdfWriter> PdfWriter::create(const std::string& path, std::string* error) {
  if (error) error->clear();
  const auto refuse = [&](const std::string& reason) -> std::unique_ptr<PdfWriter> {
    if (error) *error = "Cannot create PDF \"" + path + "\": " + reason;
    return nullptr;
  };
  const std::string name = foundation::lastPathComponent(path);
  if (name.empty() || name == "/" || name == "." || name == ".." || path.back() == '/') {
    return refuse("not a file name");
  }
  const std::string parent = foundation::deletingLastPathComponent(path);
  // A bare file name lives in the current folder.
  const std::string folder = parent.empty() ? std::string(".") : parent;
  if (!foundation::isDirectory(folder)) return refuse("no folder \"" + folder + "\"");
  if (!foundation::isWritable(folder)) return refuse("the folder \"" + folder + "\" is not writable");
  if (foundation::isDirectory(path)) return refuse("a folder stands at that path");

  auto state = std::make_unique<State>();
  state->path = path;
  try {
    state->out.emptyPDF();
  } catch (const std::exception& e) {
    return refuse(describeQpdfError(e));
  }
  return std::unique_ptr<PdfWriter>(new PdfWriter(std::move(state)));
}

void PdfWriter::beginPage(PdfRect mediaBox) {
  State& s = *state_;
  if (s.closed) return s.fail("beginPage after the PDF was closed");
  if (s.inPage) return s.fail("beginPage inside a page");
  // The box is standardized before the usability check, so the check and the page's /MediaBox see
  // the same box.
  mediaBox = standardized(mediaBox);
  if (!isUsable(mediaBox)) return s.fail("beginPage with an unusable media box");
  s.inPage = true;
  s.mediaBox = mediaBox;
  s.content.clear();
  s.savedStates = 0;
  s.xobjects = QPDFObjectHandle::newDictionary();
  s.formNames.clear();
}

void PdfWriter::saveGState() {
  State& s = *state_;
  if (!s.requirePage("saveGState")) return;
  s.content += "q\n";
  ++s.savedStates;
}

void PdfWriter::restoreGState() {
  State& s = *state_;
  if (!s.requirePage("restoreGState")) return;
  if (s.savedStates == 0) return s.fail("restoreGState without a saved state");
  s.content += "Q\n";
  --s.savedStates;
}

void PdfWriter::clipToRect(PdfRect rect) {
  State& s = *state_;
  if (!s.requirePage("clipToRect")) return;
  rect = standardized(rect);
  if (!allFinite({rect.x, rect.y, rect.width, rect.height})) return s.fail("clipToRect with a non-finite value");
  appendNumbers(s.content, {rect.x, rect.y, rect.width, rect.height}, "re W n");
}

void PdfWriter::concatCTM(const PdfMatrix& m) {
  State& s = *state_;
  if (!s.requirePage("concatCTM")) return;
  if (!allFinite({m.a, m.b, m.c, m.d, m.tx, m.ty})) return s.fail("concatCTM with a non-finite value");
  appendNumbers(s.content, {m.a, m.b, m.c, m.d, m.tx, m.ty}, "cm");
}

// Copies the source page into the new document as a form XObject. A form whose object id already
// has a name on this page reuses that name.
void PdfWriter::drawPage(const PdfPage& page) {
  State& s = *state_;
  if (!s.requirePage("drawPage")) return;
  PdfPage::Data& source = *page.data_;
  QPDFObjectHandle form;
  try {
    form = s.out.copyForeignObject(pageFormXObject(source));
    // Warnings raised while reading the source count as failures and are reported through the same
    // catch.
    if (source.pdf->anyWarnings()) throw source.pdf->getWarnings().front();
    // The output's version rises to the highest version among its sources.
    s.version.updateIfGreater(source.version);
    // Keeps the source document alive until close, whose write reads its streams.
    s.sources.emplace(source.pdf.get(), page.data_);
  } catch (const std::exception& e) {
    return s.fail("Cannot draw page " + std::to_string(source.number) + " of \"" + source.path +
                  "\": " + describeQpdfError(e));
  }
  auto [named, added] = s.formNames.emplace(form.getObjGen(), "");
  if (added) {
    // Names run /Pg1, /Pg2 and so on, in the order forms first appear on the page, because after
    // the insert the map's size is the count of distinct forms.
    named->second = "/Pg" + std::to_string(s.formNames.size());
    s.xobjects.replaceKey(named->second, form);
  }
  s.content += named->second + " Do\n";
}

void PdfWriter::endPage() {
  State& s = *state_;
  if (!s.requirePage("endPage")) return;
  // saveGState calls left unmatched are closed here, so the page's content stream is balanced.
  for (; s.savedStates > 0; --s.savedStates) s.content += "Q\n";
  // The page counts as ended even if building it fails, so the next beginPage is not refused.
  s.inPage = false;
  try {
    const PdfRect& box = s.mediaBox;
    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
                                     box.x, box.y, box.x + box.width, box.y + box.height)));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    // An empty /XObject dictionary is left out.
    if (!s.formNames.empty()) resources.replaceKey("/XObject", s.xobjects);
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&s.out, s.content));
    // false: the page is appended after the existing ones.
    QPDFPageDocumentHelper(s.out).addPage(QPDFPageObjectHelper(s.out.makeIndirectObject(page)), false);
  } catch (const std::exception& e) {
    s.fail("Cannot add a page: " + describeQpdfError(e));
  }
  // Cleared whether or not the page was added.
  s.content.clear();
  s.xobjects = QPDFObjectHandle();
  s.formNames.clear();
}

// Writes only if no call has failed; a second close is itself a failure and writes nothing.
bool PdfWriter::close(std::string* error) {
  State& s = *state_;
  if (error) error->clear();
  const auto failed = [&]() {
    if (error) *error = s.error;
    return false;
  };
  if (s.closed) {
    s.fail("close of a PDF already closed");
    return failed();
  }
  // A page left open is ended, so it still appears in the file.
  if (s.inPage) endPage();
  s.closed = true;
  if (!s.error.empty()) return failed();

  // The sources are checked both before and after writing, because their streams are read during
  // the write.
  const auto sourcesChanged = [&]() {
    for (const auto& [pdf, source] : s.sources) {
      if (!sourceUnchanged(*source)) {
        s.fail("Cannot write PDF \"" + s.path + "\": \"" + source->path + "\" changed after it was opened");
        return true;
      }
    }
    return false;
  };
  if (sourcesChanged()) return failed();
  std::string bytes;
  try {
    Pl_String sink("PDF file", nullptr, bytes);
    shareIdenticalFonts(s.out);
    QPDFWriter writer(s.out);
    writer.setOutputPipeline(&sink);
    // Objects are packed into object streams, which makes the file smaller.
    writer.setObjectStreamMode(qpdf_o_generate);
    // The same pages give the same bytes: a file's identity is what it holds, not when it was written.
    writer.setDeterministicID(true);
    writer.setMinimumPDFVersion(s.version);
    writer.write();
    // Writer warnings fail the write, just as exceptions do.
    if (s.out.anyWarnings()) throw s.out.getWarnings().front();
  } catch (const std::exception& e) {
    s.fail("Cannot write PDF \"" + s.path + "\": " + describeQpdfError(e));
    return failed();
  }
  // Source documents may warn while their streams are read during the write; the first such
  // warning fails it.
  for (const auto& [pdf, source] : s.sources) {
    if (pdf->anyWarnings()) {
      s.fail("Cannot write PDF \"" + s.path + "\": reading \"" + source->path +
             "\": " + describeQpdfError(pdf->getWarnings().front()));
      return failed();
    }
  }
  // Read while writing: a file replaced meanwhile may have given bytes of another file.
  if (sourcesChanged()) return failed();
  // The sources are released only after a successful write.
  s.sources.clear();
  // Callers write into work files that they move into place themselves, as a PDF context writes its file
  // without waiting for the disk.
  const foundation::FileResult written = foundation::writeFileAtomically(s.path, bytes, foundation::Flush::none);
  if (!written) {
    s.fail(written.error);
    return failed();
  }
  return true;
}

}  // namespace graphics
