// What the settings window reads of the captions: whether they are offered
// here, the speech model's state, and the rows the captions add to the
// Podcasts section. The captions feature fills it; until it does, the App
// holds none and the section is absent.
//
// Threads: UI thread only.
#pragma once

#include <QObject>

#include <string>

#include "app/core/settings_sections.h"

namespace vozo::app {

// The facts the settings content shows. Equal facts draw the same rows, so
// the window rebuilds only when they differ.
struct captionFacts {
  // Speech recognition can run on this machine (captionsShown).
  bool offered = false;
  bool modelReady = false;
  bool downloading = false;
  // The last failure of the model download or the recogniser; empty for none.
  std::string error;

  friend bool operator==(const captionFacts&, const captionFacts&) = default;
};

class CaptionsFacts : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual captionFacts facts() const = 0;
  // The download's progress text ("312 MB of 941 MB"): it moves many times a
  // second and is read live by the model row, never rebuilding the content.
  virtual std::string progress() const = 0;
  // Adds the caption rows to a section through `row` (captionSettings).
  virtual void rows(const settingsRowFn& row) const = 0;

 Q_SIGNALS:
  // Any fact changed: the content is rebuilt when facts() now differs.
  void factsChanged();
  // The progress text moved.
  void progressChanged();
};

}  // namespace vozo::app
