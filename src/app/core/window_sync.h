// The player's state as secondary windows would see it, kept so that a
// change is noticed once. This platform has no secondary windows; the shell's
// syncWindows stores the signature after every change of the player.
//
// Threads: UI thread only.
#pragma once

#include <string>

namespace vozo::app {

struct playerSig {
  std::string track;
  bool playing = false;
  bool loading = false;
  bool shuffle = false;
  int repeat = 0;
  double volume = 0;
  bool nowPlaying = false;
  std::string err;
  friend bool operator==(const playerSig&, const playerSig&) = default;
};

class WindowSync {
 public:
  // Keeps now when it differs from the signature held.
  void store(playerSig now) {
    if (now == sig_) return;
    sig_ = std::move(now);
    ++stores_;
  }
  const playerSig& sig() const { return sig_; }
  // How many times a new signature was stored.
  int stores() const { return stores_; }

 private:
  playerSig sig_;
  int stores_ = 0;
};

}  // namespace vozo::app
