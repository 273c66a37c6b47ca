/*
 * Makes one PDF page with cairo, written into a string the object owns: the constructor opens a
 * PDF stream surface the size of the target's medium and a context on it, a renderer draws through
 * context(), and finish shows the page, releases both and hands the bytes over.
 */
#include "cad/plot/cairo_pdf_page.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <utility>

namespace cad {

namespace {

// cairo's write callback: each chunk is appended to the string given as closure, which is pdf_, so
// the whole PDF builds up in memory.
cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

CairoPdfPage::CairoPdfPage(const PageTarget& target, bool upright)
    : surface_(cairo_pdf_surface_create_for_stream(appendTo, &pdf_, target.mediaWidth, target.mediaHeight)),
      cr_(cairo_create(surface_)) {
  if (!upright) return;
  const auto& m = target.uprightToMedium;
  cairo_matrix_t matrix;
  // Composes uprightToMedium with cairo's y-down flip (y' = H − y): b, d and f are negated and f
  // is taken from mediaHeight; with no turn the matrix is (1, 0, 0, −1, 0, H), so upright (0, 0)
  // lands at cairo's (0, H), the sheet's lower-left corner.
  cairo_matrix_init(&matrix, m[0], -m[1], m[2], -m[3], m[4], target.mediaHeight - m[5]);
  cairo_set_matrix(cr_, &matrix);
}

CairoPdfPage::~CairoPdfPage() {
  if (cr_ != nullptr) cairo_destroy(cr_);
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

bool CairoPdfPage::finish(std::string& pdf, std::string& error) {
  cairo_show_page(cr_);
  cairo_destroy(cr_);
  cr_ = nullptr;
  cairo_surface_finish(surface_);
  // Read after cairo_surface_finish, so failures of the final writes are seen too.
  const cairo_status_t status = cairo_surface_status(surface_);
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  if (status != CAIRO_STATUS_SUCCESS) {
    error = std::string("Cannot write the page: ") + cairo_status_to_string(status);
    return false;
  }
  pdf = std::move(pdf_);
  return true;
}

}  // namespace cad
