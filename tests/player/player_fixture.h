// A player on a manual clock, a pumped UI loop and inspectable null
// outputs, opening songs as tones of known length.
#pragma once

#include <gtest/gtest.h>

#include <set>

#include "fakes.h"
#include "player/player.h"

namespace vozo::player::testing {

struct playerFixture : ::testing::Test {
  uiLoop ui;
  manualClock clock;
  manualClock readClock;  // what reads take; still, so no read starves an output
  std::shared_ptr<recordingAudio> audio = std::make_shared<recordingAudio>(clock.clock(), readClock.clock());
  std::shared_ptr<recordingNowPlaying> system = std::make_shared<recordingNowPlaying>();
  std::shared_ptr<Player> p;

  // Songs opened by the test opener, by track id, in order.
  std::mutex openMu;
  std::vector<std::string> opens;
  std::set<std::string> failing;  // ids whose opening fails
  std::map<std::string, Error> failWith;
  std::vector<std::shared_ptr<toneStream>> tones;
  int64_t toneFrames = 8000;  // one second at 8 kHz
  int states = 0;
  int changes = 0;

  void SetUp() override {
    p = Player::New(ui.runner(), {audio, system});
    p->after = clock.afterHook();
    p->now = clock.clock();
    p->OnState = [this] { states++; };
    p->Changed = [this] { changes++; };
    p->opener = [this](std::shared_ptr<music::Source>, const std::string&, const music::Track& t) {
      std::lock_guard lock(openMu);
      opens.push_back(t.ID);
      if (auto it = failWith.find(t.ID); it != failWith.end()) return songFailed(it->second);
      if (failing.count(t.ID)) return songFailed(music::ErrUnavailable);
      auto tone = std::make_shared<toneStream>(8000, toneFrames);
      tones.push_back(tone);
      openedSong s;
      s.info.URL = "http://127.0.0.1/" + t.ID;
      s.s = tone;
      return s;
    };
  }

  void TearDown() override {
    ui.close();
    p.reset();
  }

  std::vector<std::string> opened() {
    std::lock_guard lock(openMu);
    return opens;
  }

  // Waits until the player has an output and nothing is loading.
  void waitLoaded() {
    ASSERT_TRUE(ui.until([&] { return !p->Loading() && (p->Ready() || !p->Err().empty() || !p->Playing()); }));
  }

  std::string currentId() { return p->Current() ? p->Current()->ID : ""; }

  // Plays the current output out to its end and lets the player react.
  void playToEnd() {
    auto out = audio->last();
    ASSERT_NE(out, nullptr);
    uint64_t before = audio->count();
    clock.advance(std::chrono::seconds(2));
    // The end event posts to the UI loop; the reaction may open another song.
    ui.until([&] { return audio->count() != before || !p->Playing(); });
    ui.settle(5ms);
  }
};

}  // namespace vozo::player::testing
