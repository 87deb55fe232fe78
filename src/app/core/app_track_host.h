// The application's side of the kit's song lists: the player mirror, the
// libraries' likes and the player, as the kit's TrackHost. The App owns one
// and sets it as the kit's host for its lifetime.
#pragma once

#include <vector>

#include "app/kit/track_host.h"

namespace vozo::app {

class App;

class AppTrackHost : public kit::TrackHost {
  Q_OBJECT

 public:
  explicit AppTrackHost(App& app);
  ~AppTrackHost() override;

  const music::Track* current() const override;
  bool libraries() const override;
  bool liked(const music::Track& t) const override;
  bool canLike(const music::Track& t) const override;
  bool likeSignedOut(const music::Track& t) const override;
  void wantLike(const music::Track& t) override;
  void toggleLike(const music::Track& t) override;
  QVariantList artistLinks(const music::Track& t) const override;
  void openLink(const music::Track& t, const QVariantMap& span) override;
  bool albumLink(const music::Track& t) const override;
  void openAlbum(const music::Track& t) override;
  void play(const std::vector<music::Track>& list, int i) override;
  QVariantList songMenu(const music::Track& t, const std::string& playlist) override;
  void pickSongMenu(int act) override;
  std::pair<std::vector<float>, bool> levels() const override;

 private:
  void watchLikes();

  App& app_;
  std::vector<QMetaObject::Connection> likeWatch_;
};

}  // namespace vozo::app
