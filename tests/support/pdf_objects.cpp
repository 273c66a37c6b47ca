/*
 * Assembles a PDF from hand-written object bodies. It numbers the objects from 1, notes each one's
 * byte offset, then writes a cross-reference table of those offsets and a trailer that points to
 * the table and to the catalog.
 */
#include "pdf_objects.h"

#include <cstdio>

std::string pdfOfObjects(const std::vector<std::string>& objects, const std::string& header, int root) {
  std::string pdf = header;
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  // Entry 0 is the head of the free list, and the trailer's Size counts it, so three objects give
  // Size 4.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    char line[24];
    // Each cross-reference entry is exactly 20 bytes: a ten-digit offset, a five-digit generation,
    // "n" and a newline, with spaces between. The buffer of 24 also holds the NUL.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root " + std::to_string(root) +
         " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}
