// The plain records every source speaks: tracks, albums, artists,
// playlists, shows, stations, comments, lyrics, browse pages, a source's
// description and its settings. They are values: copied freely, holding no
// reference to the source that made them. Times and durations are integer
// milliseconds. Each record has a JSON form (music/json.h): keys in table
// order, the optional ones left out when empty.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "music/json_fields.h"

namespace vozo::music {

// What a search looks for: "tracks", "albums", "artists", "playlists" or "shows".
using SearchKind = std::string;
// How a source plays: "stream" (fetched and played here) or "remote".
using Playback = std::string;

// One performer.
struct Artist {
  std::string ID;
  std::string Name;
  std::string ImageURL;
  bool Following = false;

  friend bool operator==(const Artist&, const Artist&) = default;
};

constexpr auto JsonFields(const Artist*) {
  return std::make_tuple(
      json::Field("id", &Artist::ID),
      json::Field("name", &Artist::Name),
      json::Field("imageUrl", &Artist::ImageURL, json::Write::OmitEmpty),
      json::Field("following", &Artist::Following, json::Write::OmitEmpty));
}

// An album; its ImageURL is the cover of its tracks.
struct Album {
  std::string ID;
  std::string Name;
  std::string ImageURL;
  std::vector<Artist> Artists;
  std::string Released;
  bool Saved = false;

  friend bool operator==(const Album&, const Album&) = default;
};

constexpr auto JsonFields(const Album*) {
  return std::make_tuple(
      json::Field("id", &Album::ID),
      json::Field("name", &Album::Name),
      json::Field("imageUrl", &Album::ImageURL, json::Write::OmitEmpty),
      json::Field("artists", &Album::Artists, json::Write::OmitEmpty),
      json::Field("released", &Album::Released, json::Write::OmitEmpty),
      json::Field("saved", &Album::Saved, json::Write::OmitEmpty));
}

// One song or podcast episode; the same track when ID and Source are equal.
struct Track {
  std::string ID;
  std::string Source;
  std::string Name;
  std::vector<Artist> Artists;
  music::Album Album;
  int64_t Duration = 0;
  std::string URL;
  bool Unavailable = false;
  std::string ShowID;
  std::string Description;
  std::string Published;

  // The artists' names joined by ", "; empty when there are none.
  std::string ArtistNames() const;
  // Duration as a time span.
  std::chrono::milliseconds Length() const { return std::chrono::milliseconds(Duration); }
  friend bool operator==(const Track& a, const Track& b) = default;
};

constexpr auto JsonFields(const Track*) {
  return std::make_tuple(
      json::Field("id", &Track::ID),
      json::Field("source", &Track::Source, json::Write::OmitEmpty),
      json::Field("name", &Track::Name),
      json::Field("artists", &Track::Artists, json::Write::OmitEmpty),
      json::Field("album", &Track::Album),
      json::Field("duration", &Track::Duration),
      json::Field("url", &Track::URL, json::Write::OmitEmpty),
      json::Field("unavailable", &Track::Unavailable, json::Write::OmitEmpty),
      json::Field("showId", &Track::ShowID, json::Write::OmitEmpty),
      json::Field("description", &Track::Description, json::Write::OmitEmpty),
      json::Field("published", &Track::Published, json::Write::OmitEmpty));
}

// A playlist, with its tracks when the answer includes them.
struct Playlist {
  std::string ID;
  std::string Name;
  std::string ImageURL;
  std::string Description;
  std::string Owner;
  int64_t TrackCount = 0;
  bool Mine = false;
  bool Saved = false;
  bool Fixed = false;
  std::vector<Track> Tracks;

  friend bool operator==(const Playlist&, const Playlist&) = default;
};

constexpr auto JsonFields(const Playlist*) {
  return std::make_tuple(
      json::Field("id", &Playlist::ID),
      json::Field("name", &Playlist::Name),
      json::Field("imageUrl", &Playlist::ImageURL, json::Write::OmitEmpty),
      json::Field("description", &Playlist::Description, json::Write::OmitEmpty),
      json::Field("owner", &Playlist::Owner, json::Write::OmitEmpty),
      json::Field("trackCount", &Playlist::TrackCount, json::Write::OmitEmpty),
      json::Field("mine", &Playlist::Mine, json::Write::OmitEmpty),
      json::Field("saved", &Playlist::Saved, json::Write::OmitEmpty),
      json::Field("fixed", &Playlist::Fixed, json::Write::OmitEmpty),
      json::Field("tracks", &Playlist::Tracks, json::Write::OmitEmpty));
}

// A podcast; its episodes are tracks with ShowID set.
struct Show {
  std::string ID;
  std::string Name;
  std::string ImageURL;
  std::string Description;
  std::string Publisher;
  std::string PublisherPage;
  int64_t EpisodeCount = 0;
  bool Subscribed = false;

  friend bool operator==(const Show&, const Show&) = default;
};

constexpr auto JsonFields(const Show*) {
  return std::make_tuple(
      json::Field("id", &Show::ID),
      json::Field("name", &Show::Name),
      json::Field("imageUrl", &Show::ImageURL, json::Write::OmitEmpty),
      json::Field("description", &Show::Description, json::Write::OmitEmpty),
      json::Field("publisher", &Show::Publisher, json::Write::OmitEmpty),
      json::Field("publisherPage", &Show::PublisherPage, json::Write::OmitEmpty),
      json::Field("episodeCount", &Show::EpisodeCount, json::Write::OmitEmpty),
      json::Field("subscribed", &Show::Subscribed, json::Write::OmitEmpty));
}

// A radio station.
struct Station {
  std::string ID;
  std::string Name;
  std::string Description;
  std::string ImageURL;

  friend bool operator==(const Station&, const Station&) = default;
};

constexpr auto JsonFields(const Station*) {
  return std::make_tuple(
      json::Field("id", &Station::ID),
      json::Field("name", &Station::Name),
      json::Field("description", &Station::Description, json::Write::OmitEmpty),
      json::Field("imageUrl", &Station::ImageURL, json::Write::OmitEmpty));
}

// A comment on a track; Time is ms since 1970-01-01 UTC, 0 when unknown.
struct Comment {
  std::string ID;
  std::string Author;
  std::string AvatarURL;
  std::string Text;
  int64_t Time = 0;
  int64_t Likes = 0;
  bool Liked = false;

  friend bool operator==(const Comment&, const Comment&) = default;
};

constexpr auto JsonFields(const Comment*) {
  return std::make_tuple(
      json::Field("id", &Comment::ID),
      json::Field("author", &Comment::Author),
      json::Field("avatarUrl", &Comment::AvatarURL, json::Write::OmitEmpty),
      json::Field("text", &Comment::Text),
      json::Field("time", &Comment::Time, json::Write::OmitEmpty),
      json::Field("likes", &Comment::Likes, json::Write::OmitEmpty),
      json::Field("liked", &Comment::Liked, json::Write::OmitEmpty));
}

// The signed-in user of a source.
struct Account {
  std::string ID;
  std::string Name;
  std::string ImageURL;
  std::string Page;

  friend bool operator==(const Account&, const Account&) = default;
};

constexpr auto JsonFields(const Account*) {
  return std::make_tuple(
      json::Field("id", &Account::ID),
      json::Field("name", &Account::Name),
      json::Field("imageUrl", &Account::ImageURL, json::Write::OmitEmpty),
      json::Field("page", &Account::Page, json::Write::OmitEmpty));
}

// A device on which a remote source can play.
struct Device {
  std::string ID;
  std::string Name;
  bool Active = false;

  friend bool operator==(const Device&, const Device&) = default;
};

constexpr auto JsonFields(const Device*) {
  return std::make_tuple(
      json::Field("id", &Device::ID),
      json::Field("name", &Device::Name),
      json::Field("active", &Device::Active, json::Write::OmitEmpty));
}

// What a remote source is playing; Volume in percent.
struct RemoteState {
  bool Playing = false;
  std::string TrackID;
  int64_t Position = 0;
  int64_t Duration = 0;
  int64_t Volume = 0;
  std::string Device;

  friend bool operator==(const RemoteState&, const RemoteState&) = default;
};

constexpr auto JsonFields(const RemoteState*) {
  return std::make_tuple(
      json::Field("playing", &RemoteState::Playing),
      json::Field("trackId", &RemoteState::TrackID, json::Write::OmitEmpty),
      json::Field("position", &RemoteState::Position),
      json::Field("duration", &RemoteState::Duration),
      json::Field("volume", &RemoteState::Volume),
      json::Field("device", &RemoteState::Device, json::Write::OmitEmpty));
}

// What a source asks the user to do while it signs in.
struct SignInPrompt {
  std::string QR;
  std::string Text;

  friend bool operator==(const SignInPrompt&, const SignInPrompt&) = default;
};

constexpr auto JsonFields(const SignInPrompt*) {
  return std::make_tuple(
      json::Field("qr", &SignInPrompt::QR, json::Write::OmitEmpty),
      json::Field("text", &SignInPrompt::Text, json::Write::OmitEmpty));
}

// How to fetch a track's audio; Type is a lower-case extension ("mp3", "flac", "ogg", "wav", "m4a", "aac"), Peak a linear amplitude, Gain in dB.
struct Stream {
  std::string URL;
  std::string Type;
  std::string Quality;
  int64_t BitRate = 0;
  int64_t Size = 0;
  double Peak = 0;
  double Gain = 0;
  std::map<std::string, std::string> Headers;

  friend bool operator==(const Stream&, const Stream&) = default;
};

constexpr auto JsonFields(const Stream*) {
  return std::make_tuple(
      json::Field("url", &Stream::URL),
      json::Field("type", &Stream::Type),
      json::Field("quality", &Stream::Quality, json::Write::OmitEmpty),
      json::Field("bitRate", &Stream::BitRate, json::Write::OmitEmpty),
      json::Field("size", &Stream::Size, json::Write::OmitEmpty),
      json::Field("peak", &Stream::Peak, json::Write::OmitEmpty),
      json::Field("gain", &Stream::Gain, json::Write::OmitEmpty),
      json::Field("headers", &Stream::Headers, json::Write::OmitEmpty));
}

// One timed word, with any space that follows it.
struct LyricWord {
  int64_t Start = 0;
  int64_t End = 0;
  std::string Text;

  friend bool operator==(const LyricWord&, const LyricWord&) = default;
};

constexpr auto JsonFields(const LyricWord*) {
  return std::make_tuple(
      json::Field("start", &LyricWord::Start),
      json::Field("end", &LyricWord::End),
      json::Field("text", &LyricWord::Text));
}

// One timed lyric line; End is 0 when unknown.
struct LyricLine {
  int64_t Start = 0;
  int64_t End = 0;
  std::string Text;
  std::string Translation;
  std::vector<LyricWord> Words;

  friend bool operator==(const LyricLine&, const LyricLine&) = default;
};

constexpr auto JsonFields(const LyricLine*) {
  return std::make_tuple(
      json::Field("start", &LyricLine::Start),
      json::Field("end", &LyricLine::End, json::Write::OmitEmpty),
      json::Field("text", &LyricLine::Text, json::Write::OmitEmpty),
      json::Field("translation", &LyricLine::Translation, json::Write::OmitEmpty),
      json::Field("words", &LyricLine::Words, json::Write::OmitEmpty));
}

// A track's lyrics as a source gives them; Lines, when present, win over LRC.
struct Lyrics {
  std::string LRC;
  std::string Translation;
  std::vector<LyricLine> Lines;

  friend bool operator==(const Lyrics&, const Lyrics&) = default;
};

constexpr auto JsonFields(const Lyrics*) {
  return std::make_tuple(
      json::Field("lrc", &Lyrics::LRC, json::Write::OmitEmpty),
      json::Field("translation", &Lyrics::Translation, json::Write::OmitEmpty),
      json::Field("lines", &Lyrics::Lines, json::Write::OmitEmpty));
}

// A card that opens another page of the source.
struct Link {
  std::string Title;
  std::string Subtitle;
  std::string ImageURL;
  std::string Page;

  friend bool operator==(const Link&, const Link&) = default;
};

constexpr auto JsonFields(const Link*) {
  return std::make_tuple(
      json::Field("title", &Link::Title),
      json::Field("subtitle", &Link::Subtitle, json::Write::OmitEmpty),
      json::Field("imageUrl", &Link::ImageURL, json::Write::OmitEmpty),
      json::Field("page", &Link::Page));
}

// One row of a browse page.
struct Section {
  std::string Title;
  std::vector<Track> Tracks;
  std::vector<Album> Albums;
  std::vector<Artist> Artists;
  std::vector<Playlist> Playlists;
  std::vector<Show> Shows;
  std::vector<Station> Stations;
  std::vector<Link> Links;
  std::string MorePage;
  std::string Empty;
  std::string PageTitle;
  std::string Subtitle;

  friend bool operator==(const Section&, const Section&) = default;
};

constexpr auto JsonFields(const Section*) {
  return std::make_tuple(
      json::Field("title", &Section::Title, json::Write::OmitEmpty),
      json::Field("tracks", &Section::Tracks, json::Write::OmitEmpty),
      json::Field("albums", &Section::Albums, json::Write::OmitEmpty),
      json::Field("artists", &Section::Artists, json::Write::OmitEmpty),
      json::Field("playlists", &Section::Playlists, json::Write::OmitEmpty),
      json::Field("shows", &Section::Shows, json::Write::OmitEmpty),
      json::Field("stations", &Section::Stations, json::Write::OmitEmpty),
      json::Field("links", &Section::Links, json::Write::OmitEmpty),
      json::Field("morePage", &Section::MorePage, json::Write::OmitEmpty),
      json::Field("empty", &Section::Empty, json::Write::OmitEmpty),
      json::Field("pageTitle", &Section::PageTitle, json::Write::OmitEmpty),
      json::Field("subtitle", &Section::Subtitle, json::Write::OmitEmpty));
}

// A source's home feed or one of its browse pages.
struct Browse {
  std::string Title;
  std::string Subtitle;
  std::string ImageURL;
  std::string Description;
  std::vector<Section> Sections;

  friend bool operator==(const Browse&, const Browse&) = default;
};

constexpr auto JsonFields(const Browse*) {
  return std::make_tuple(
      json::Field("title", &Browse::Title, json::Write::OmitEmpty),
      json::Field("subtitle", &Browse::Subtitle, json::Write::OmitEmpty),
      json::Field("imageUrl", &Browse::ImageURL, json::Write::OmitEmpty),
      json::Field("description", &Browse::Description, json::Write::OmitEmpty),
      json::Field("sections", &Browse::Sections, json::Write::OmitEmpty));
}

// One page of liked tracks.
struct Page {
  std::vector<Track> Tracks;
  bool More = false;

  friend bool operator==(const Page&, const Page&) = default;
};

constexpr auto JsonFields(const Page*) {
  return std::make_tuple(
      json::Field("tracks", &Page::Tracks, json::Write::OmitEmpty),
      json::Field("more", &Page::More, json::Write::OmitEmpty));
}

// One page of saved albums.
struct AlbumList {
  std::vector<Album> Albums;
  bool More = false;

  friend bool operator==(const AlbumList&, const AlbumList&) = default;
};

constexpr auto JsonFields(const AlbumList*) {
  return std::make_tuple(
      json::Field("albums", &AlbumList::Albums, json::Write::OmitEmpty),
      json::Field("more", &AlbumList::More, json::Write::OmitEmpty));
}

// One page of a track's comments.
struct CommentPage {
  std::vector<Comment> Comments;
  int64_t Total = 0;
  bool More = false;

  friend bool operator==(const CommentPage&, const CommentPage&) = default;
};

constexpr auto JsonFields(const CommentPage*) {
  return std::make_tuple(
      json::Field("comments", &CommentPage::Comments, json::Write::OmitEmpty),
      json::Field("total", &CommentPage::Total, json::Write::OmitEmpty),
      json::Field("more", &CommentPage::More, json::Write::OmitEmpty));
}

// An album with its tracks in album order.
struct AlbumPage {
  music::Album Album;
  std::vector<Track> Tracks;

  friend bool operator==(const AlbumPage&, const AlbumPage&) = default;
};

constexpr auto JsonFields(const AlbumPage*) {
  return std::make_tuple(
      json::Field("album", &AlbumPage::Album),
      json::Field("tracks", &AlbumPage::Tracks, json::Write::OmitEmpty));
}

// An artist with tracks and albums.
struct ArtistPage {
  music::Artist Artist;
  std::vector<Track> Tracks;
  std::vector<Album> Albums;

  friend bool operator==(const ArtistPage&, const ArtistPage&) = default;
};

constexpr auto JsonFields(const ArtistPage*) {
  return std::make_tuple(
      json::Field("artist", &ArtistPage::Artist),
      json::Field("tracks", &ArtistPage::Tracks, json::Write::OmitEmpty),
      json::Field("albums", &ArtistPage::Albums, json::Write::OmitEmpty));
}

// A podcast with one page of its episodes.
struct ShowPage {
  music::Show Show;
  std::vector<Track> Episodes;
  bool More = false;

  friend bool operator==(const ShowPage&, const ShowPage&) = default;
};

constexpr auto JsonFields(const ShowPage*) {
  return std::make_tuple(
      json::Field("show", &ShowPage::Show),
      json::Field("episodes", &ShowPage::Episodes, json::Write::OmitEmpty),
      json::Field("more", &ShowPage::More, json::Write::OmitEmpty));
}

// One page of search results.
struct SearchResult {
  std::vector<Track> Tracks;
  std::vector<Album> Albums;
  std::vector<Artist> Artists;
  std::vector<Playlist> Playlists;
  std::vector<Show> Shows;
  bool More = false;

  // The number of items of every kind.
  size_t Len() const;

  friend bool operator==(const SearchResult&, const SearchResult&) = default;
};

constexpr auto JsonFields(const SearchResult*) {
  return std::make_tuple(
      json::Field("tracks", &SearchResult::Tracks, json::Write::OmitEmpty),
      json::Field("albums", &SearchResult::Albums, json::Write::OmitEmpty),
      json::Field("artists", &SearchResult::Artists, json::Write::OmitEmpty),
      json::Field("playlists", &SearchResult::Playlists, json::Write::OmitEmpty),
      json::Field("shows", &SearchResult::Shows, json::Write::OmitEmpty),
      json::Field("more", &SearchResult::More, json::Write::OmitEmpty));
}

// One choice of a "select" setting.
struct SettingOption {
  std::string Value;
  std::string Label;

  friend bool operator==(const SettingOption&, const SettingOption&) = default;
};

constexpr auto JsonFields(const SettingOption*) {
  return std::make_tuple(
      json::Field("value", &SettingOption::Value),
      json::Field("label", &SettingOption::Label));
}

// One setting a source asks the user for; Type is "select", "boolean", "password" or anything else for plain text.
struct Setting {
  std::string Key;
  std::string Label;
  std::string Help;
  std::string Link;
  std::string Type;
  std::vector<SettingOption> Options;

  friend bool operator==(const Setting&, const Setting&) = default;
};

constexpr auto JsonFields(const Setting*) {
  return std::make_tuple(
      json::Field("key", &Setting::Key),
      json::Field("label", &Setting::Label),
      json::Field("help", &Setting::Help, json::Write::OmitEmpty),
      json::Field("link", &Setting::Link, json::Write::OmitEmpty),
      json::Field("type", &Setting::Type, json::Write::OmitEmpty),
      json::Field("options", &Setting::Options, json::Write::OmitEmpty));
}

// One navigation entry of a source.
struct NavItem {
  std::string Title;
  std::string Page;
  std::string Builtin;
  std::string Icon;

  friend bool operator==(const NavItem&, const NavItem&) = default;
};

constexpr auto JsonFields(const NavItem*) {
  return std::make_tuple(
      json::Field("title", &NavItem::Title),
      json::Field("page", &NavItem::Page, json::Write::OmitEmpty),
      json::Field("builtin", &NavItem::Builtin, json::Write::OmitEmpty),
      json::Field("icon", &NavItem::Icon, json::Write::OmitEmpty));
}

// What a source says about itself.
struct Info {
  std::string ID;
  std::string Name;
  std::string Version;
  std::string Playback = "stream";
  std::vector<Setting> Settings;
  std::vector<NavItem> Navigation;

  friend bool operator==(const Info&, const Info&) = default;
};

constexpr auto JsonFields(const Info*) {
  return std::make_tuple(
      json::Field("id", &Info::ID),
      json::Field("name", &Info::Name),
      json::Field("version", &Info::Version, json::Write::OmitEmpty),
      json::Field("playback", &Info::Playback),
      json::Field("settings", &Info::Settings, json::Write::OmitEmpty),
      json::Field("navigation", &Info::Navigation, json::Write::OmitEmpty));
}

// Whether two tracks are the same track of the same source.
inline bool SameTrack(const Track& a, const Track& b) { return a.ID == b.ID && a.Source == b.Source; }

}  // namespace vozo::music
