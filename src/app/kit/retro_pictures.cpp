/*
 * Keeps one lazily made set of images per retro player and tells callers whether it exists yet.
 * Each holder's maker wraps the rendered pixels, notes its thread and raises a done flag; the
 * Ready and MadeOn calls look only at that flag, so they do not start a render. Views come in
 * through the ForView calls, which record a wait when the flag was still down, and warmRetroArt
 * starts the same holders ahead of time through the caller's task starter.
 */
#include "app/kit/retro_pictures.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include "app/retro/once_value.h"
#include "app/retro/players.h"
#include "app/retro/retro_art.h"

namespace vozo::app::kit {

namespace {

// The holder's pixels live until exit, so the image borrows them.
QImage wrap(const retro::Image& img) {
  if (img.empty()) return QImage();
  // Four bytes a pixel with no padding between rows: an image 300 wide has rows of 1200 bytes.
  return QImage(img.pixels.data(), img.width, img.height, img.width * 4, QImage::Format_RGBA8888_Premultiplied);
}

std::atomic<bool> turntableDone{false}, cassetteDone{false};
std::thread::id turntableThread, cassetteThread;  // written once, before the done flags

std::mutex waitMu;
artWait lastWait;

retro::OnceValue<turntableImages>& turntableHolder() {
  static retro::OnceValue<turntableImages> held([] {
    const retro::vinylArt& art = retro::turntableArt();
    turntableImages images{wrap(art.deck), wrap(art.arm), wrap(art.armShadow)};
    turntableThread = std::this_thread::get_id();
    // Raised after the thread id is stored: a reader that sees true also sees the finished id.
    turntableDone = true;
    return images;
  });
  return held;
}

retro::OnceValue<cassetteImages>& cassetteHolder() {
  static retro::OnceValue<cassetteImages> held([] {
    const retro::cassetteArt& art = retro::cassettePictures();
    cassetteImages images{wrap(art.cassette), wrap(art.hub)};
    cassetteThread = std::this_thread::get_id();
    cassetteDone = true;
    return images;
  });
  return held;
}

template <class Take>
auto& timed(bool ready, Take take) {
  if (ready) return take();
  const auto start = std::chrono::steady_clock::now();
  // Taken before the lock, so retroArtWait() is not held up while the art renders.
  auto& images = take();
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  std::lock_guard lock(waitMu);
  lastWait.lastMs = took.count();
  lastWait.waits++;
  return images;
}

}  // namespace

const turntableImages& turntableImagesOnce() { return turntableHolder().get(); }
const cassetteImages& cassetteImagesOnce() { return cassetteHolder().get(); }

bool turntableReady() { return turntableDone; }
bool cassetteReady() { return cassetteDone; }

std::thread::id turntableMadeOn() { return turntableDone ? turntableThread : std::thread::id(); }
std::thread::id cassetteMadeOn() { return cassetteDone ? cassetteThread : std::thread::id(); }

void warmRetroArt(std::string_view style, const std::function<void(std::function<void()>)>& go) {
  switch (retro::playerFor(style)) {
    case retro::playerKind::turntable:
      // The check only saves a task; a second task started before the flag rises finds the same
      // holder.
      if (!turntableReady()) go([] { turntableImagesOnce(); });
      break;
    case retro::playerKind::cassette:
      if (!cassetteReady()) go([] { cassetteImagesOnce(); });
      break;
    case retro::playerKind::cover:
      break;
  }
}

artWait retroArtWait() {
  std::lock_guard lock(waitMu);
  return lastWait;
}

const turntableImages& turntableForView() { return timed(turntableReady(), turntableImagesOnce); }
const cassetteImages& cassetteForView() { return timed(cassetteReady(), cassetteImagesOnce); }

}  // namespace vozo::app::kit
