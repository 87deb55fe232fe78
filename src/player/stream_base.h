// What every stream record shares: its download, its analyser, its frame
// position and the once-only `Close`.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <span>

#include "player/download.h"
#include "player/spectrum.h"
#include "player/stream.h"

namespace vozo::player {

class streamBase : public stream {
 public:
  int Channels() override { return 2; }
  Error Close() override {
    std::call_once(closeOnce_, [this] {
      if (drop_) drop_();
    });
    return {};
  }
  origin source() override { return {dl_, spec_.get()}; }

  // What Close runs: Close of the download, or release for a second reader.
  void setDrop(std::function<void()> drop) { drop_ = std::move(drop); }

 protected:
  explicit streamBase(std::shared_ptr<download> dl)
      : dl_(std::move(dl)), drop_([d = dl_.get()] { d->Close(); }) {}

  void makeSpectrum(int rate) { spec_ = std::make_unique<spectrum>(rate); }
  // Hands produced samples to the analyser and advances the position.
  void produced(std::span<const float> samples) {
    if (spec_) spec_->feed(pos_, samples);
    pos_ += static_cast<int64_t>(samples.size() / 2);
  }
  // What Read answers for a decoder's read into `samples`: the floats it
  // wrote are produced; an error passes through.
  Result<size_t> deliver(std::span<float> samples, Result<size_t> got) {
    if (got.ok()) produced(std::span<const float>(samples.data(), *got));
    return got;
  }

  std::shared_ptr<download> dl_;
  std::unique_ptr<spectrum> spec_;
  int64_t pos_ = 0;

 private:
  std::function<void()> drop_;
  std::once_flag closeOnce_;
};

}  // namespace vozo::player
