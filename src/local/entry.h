// One indexed audio file: what the scan learnt of it, as "index.json"
// stores it and as the catalog reads it.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "music/json_fields.h"

namespace vozo::local {

struct entry {
  std::string Path;  // as the folder walk produced it
  int64_t Size = 0;  // bytes, when scanned
  int64_t Mod = 0;   // modification time, nanoseconds since 1970-01-01 UTC
  std::string Title;
  std::string Artist;  // may name several artists
  std::string Album;
  std::string AlbumArtist;
  int Year = 0;
  int Track = 0;
  int Disc = 0;
  int64_t Duration = 0;  // milliseconds, 0 when unknown
  std::string Cover;     // picture kept from the file's own tags
  std::string Sidecar;   // best folder image beside the file
  double Gain = 0;       // ReplayGain track gain in dB
  double Peak = 0;       // ReplayGain track peak, a linear sample ratio

  // The picture that stands for the file: its own, else the folder's.
  const std::string& image() const { return Cover.empty() ? Sidecar : Cover; }

  friend bool operator==(const entry&, const entry&) = default;
};

constexpr auto JsonFields(const entry*) {
  using json::Write;
  return std::make_tuple(
      json::Field("path", &entry::Path),
      json::Field("size", &entry::Size),
      json::Field("mod", &entry::Mod),
      json::Field("title", &entry::Title),
      json::Field("artist", &entry::Artist, Write::OmitEmpty),
      json::Field("album", &entry::Album, Write::OmitEmpty),
      json::Field("albumArtist", &entry::AlbumArtist, Write::OmitEmpty),
      json::Field("year", &entry::Year, Write::OmitEmpty),
      json::Field("track", &entry::Track, Write::OmitEmpty),
      json::Field("disc", &entry::Disc, Write::OmitEmpty),
      json::Field("duration", &entry::Duration, Write::OmitEmpty),
      json::Field("cover", &entry::Cover, Write::OmitEmpty),
      json::Field("sidecar", &entry::Sidecar, Write::OmitEmpty),
      json::Field("gain", &entry::Gain, Write::OmitEmpty),
      json::Field("peak", &entry::Peak, Write::OmitEmpty));
}

}  // namespace vozo::local
