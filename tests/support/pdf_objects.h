#pragma once
// A PDF file made of objects written by hand, for tests that need a small, exact PDF as input.

#include <string>
#include <vector>

// `objects` (what stands between "obj" and "endobj"), numbered from 1 in order, after `header` (the version line
// and anything a test puts after it), then the cross-reference table and a trailer whose catalog is `root`.
std::string pdfOfObjects(const std::vector<std::string>& objects, const std::string& header = "%PDF-1.7\n",
                         int root = 1);
