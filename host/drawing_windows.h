#pragma once
// The host's window for each open drawing, as a person sees it behind the plug-in's panels: made and ordered
// front as the drawing opens, brought front and made key when the person clicks it, gone as it closes.

namespace cad {
class Document;
}
namespace toolkit {
class Window;
}

namespace cadhost {

// From now on each drawing that opens has its window; until removeDrawingWindows, which closes them all.
void installDrawingWindows();
void removeDrawingWindows();
// A click on the drawing's window: it comes to the front as the key window.
void clickDrawingWindow(cad::Document* doc);
// Whether the window is one of the drawings' (so that listings of the plug-in's windows leave it out).
bool isDrawingWindow(const toolkit::Window* window);

}  // namespace cadhost
