// How a section of the settings window describes itself: rows (label, help,
// and a function making the control's description) and blocks (a title for
// the search and a view to draw). One description serves the search, which
// only compares texts and never makes a control, and the drawing.
//
// Threads: UI thread only.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vozo::app {

// The kinds of control a row ends in.
enum class settingsControlKind { toggle, select, segmented, capsule, text };

// A row's control: what it shows and what it does. The getters are read
// again whenever the settings change, so a control keeps showing what is
// stored.
struct settingsControl {
  settingsControlKind kind = settingsControlKind::toggle;
  // Stable within the window: the view's key and the row's accessible name.
  std::string key;
  // Select and segmented: the texts as shown. index: the one to show; a
  // negative index shows the first. pick: the user picked one.
  std::vector<std::string> options;
  std::function<int()> index;
  std::function<void(int)> pick;
  // Switch: its state and the user's flip.
  std::function<bool()> on;
  std::function<void(bool)> flip;
  // Any control: disabled while it returns true; none for never.
  std::function<bool()> disabled;
  // Capsule button: its text, icon name, fill and press.
  std::string label;
  std::string icon;
  bool primary = false;
  std::function<void()> click;
  // Text: a line that follows its source live (a download's progress).
  std::function<std::string()> text;
  // Any control: a help text that follows its source live, shown in place
  // of the row's while it is not empty (a download's progress).
  std::function<std::string()> help;
};

// Adds a row. `control` is called only by whoever draws it.
using settingsRowFn = std::function<void(const std::string& label, const std::string& help,
                                         const std::function<settingsControl()>& control)>;
// Adds a block: free content drawn by the view named `component`; `title`
// serves the search only.
using settingsBlockFn = std::function<void(const std::string& title, const std::string& component)>;

struct settingsSection {
  std::string id;
  std::string title;  // translated
  std::string icon;   // a name of the icon set
  // Describes the rows and blocks in order; it must work out every label and
  // help text before calling `row`, so that the search sees them.
  std::function<void(const settingsRowFn& row, const settingsBlockFn& block)> build;
};

// The search text as the search compares it: trimmed and lowered; empty
// means no search.
std::string settingsQuery(std::string_view text);
// Whether any text, lowered, holds the query (already trimmed and lowered).
bool settingsMatch(std::string_view query, std::span<const std::string> texts);
// Whether anything of the section matches: its title, a row's label or help,
// or a block's title. Makes no control.
bool settingsFinds(const settingsSection& section, std::string_view query);

// One drawn entry of a section: a row with its control, or a block.
struct settingsEntry {
  bool block = false;
  std::string label;  // a row's label, or a block's title
  std::string help;
  std::string component;  // blocks only
  settingsControl control;  // rows only
};
// The entries of the section the window draws for the query: every one for
// an empty query or when the title matches, else the rows whose label or help
// matches and the blocks whose title does.
std::vector<settingsEntry> settingsEntries(const settingsSection& section, std::string_view query);

}  // namespace vozo::app
