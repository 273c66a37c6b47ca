#pragma once
// The host program's windows for its drawings: the document manager tells the host as a drawing opens (before
// anyone hears of it) and as it is about to close (after everyone has), so that each open drawing has a window
// for as long as it is open. No reactor: plug-ins never see these calls.

#include <functional>

namespace cad {

class Document;

struct DocumentWindowHooks {
  std::function<void(Document*)> opened;
  std::function<void(Document*)> closing;
};

// Replaces the hooks; empty ones remove them.
void setDocumentWindowHooks(DocumentWindowHooks hooks);

}  // namespace cad
