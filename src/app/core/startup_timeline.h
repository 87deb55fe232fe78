// Start-up's timeline: named moments from main to the first swapped frame,
// written to standard error when VOZO_REPORT_FIRST_FRAME is set, for the
// start-up benchmark to put together. Otherwise every call does nothing.
//
// Each line is "timeline <name> <ns>" on the monotonic clock, so a parent
// that started the program can measure from its own fork; the first frame
// is announced as "first frame" after its own timeline line.
#pragma once

class QQuickWindow;

namespace vozo::app::timeline {

// Whether the moments are written at all.
bool on();
// Writes the moment `name` (no spaces). Any thread.
void mark(const char* name);
// Marks the window's first scene-graph sync, its first render and its first
// swapped frame, once each; the render thread's moments come from it.
void watchFirstFrame(QQuickWindow* window);

}  // namespace vozo::app::timeline
