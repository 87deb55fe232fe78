/*
 * Works out the kind of audio from a file's bytes and turns the tags inside into cleaned fileTags.
 * readTags goes by the kind it is given: the kind picks the stretch of the file to look at and the
 * format to read it as, readTagStream parses that stretch through a callback, and fillTags cleans
 * the result. No state is kept between calls.
 */
#include "local/tags.h"

#include <array>
#include <exception>
#include <optional>

#include "local/formats.h"
#include "local/tag_reader.h"
#include "local/tag_text.h"
#include "music/ascii.h"
#include "music/log.h"

namespace vozo::local {

namespace {

// A dot before the last slash belongs to a directory, so "a.b/song" has no extension. The result
// keeps its dot, as in ".flac".
std::string lowerExt(std::string_view path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return asciiLower(path.substr(dot));
}

// Fills `out` in a fixed order, so that a failure part-way leaves what
// came before it.
void fillTags(readerTags& t, fileTags& out) {
  out.title = cleanTag(t.title);
  out.artist = cleanTag(t.artist);
  out.album = cleanTag(t.album);
  out.albumArtist = cleanTag(t.albumArtist);
  out.track = t.track;
  out.disc = t.disc;
  out.year = yearOf(t.year, t.raw);
  std::tie(out.gain, out.peak) = replayGain(t.raw);
  tagText lyrics = t.lyrics;
  if (lyrics.text.empty()) {
    if (const auto it = t.raw.find("unsyncedlyrics"); it != t.raw.end()) {
      if (const auto* text = std::get_if<tagText>(&it->second)) lyrics = *text;
    }
  }
  // Only decodeLegacy, not cleanTag, so blank lines and spaces at the ends of the lyrics stay.
  out.lyrics = lyrics.legacy ? decodeLegacy(lyrics.text) : lyrics.text;
  out.picture = std::move(t.picture);
}

}  // namespace

std::string fileType(randomReader& file, std::string_view path) {
  std::array<char, 12> head{};
  if (readFull(file, head, 0)) {
    const std::string_view h(head.data(), head.size());
    if (h.substr(4, 4) == "ftyp") return "m4a";
    if ((h.substr(0, 4) == "RIFF" || h.substr(0, 4) == "RF64") && h.substr(8, 4) == "WAVE") return "wav";
  }
  std::array<char, 4> b{};
  const bool full = readFull(file, b, id3v2Size(file));
  const std::string_view s(b.data(), b.size());
  if (full && s == "fLaC") return "flac";
  if (s == "OggS") return "ogg";
  const auto b0 = static_cast<uint8_t>(b[0]), b1 = static_cast<uint8_t>(b[1]);
  // The mask ignores bits 0 and 3 but needs both layer bits to be zero, as in an ADTS header: 0xF1
  // gives 0xF0 and matches, while an MP3's 0xFB gives 0xF2 and goes on to the frame header check.
  if (b0 == 0xFF && (b1 & 0xF6) == 0xF0) return "aac";
  if (!parseFrameHeader(std::span(reinterpret_cast<const uint8_t*>(b.data()), b.size()))) {
    const std::string ext = lowerExt(path);
    if (ext == ".flac") return "flac";
    if (ext == ".ogg") return "ogg";
    if (ext == ".wav") return "wav";
  }
  return "mp3";
}

fileTags readTags(randomReader& file, std::string_view kind, int64_t size, std::string_view name) {
  fileTags out;
  try {
    std::optional<sectionReader> section;
    std::string_view readAs = kind;
    if (kind == "flac") {
      // A FLAC stream may sit behind an ID3v2 block; its own comments are what count.
      const int64_t n = id3v2Size(file);
      section.emplace(file, n, size - n);
    } else if (kind == "wav") {
      const std::optional<sectionReader> id3 = wavID3(file, size);
      // Without an ID3 section the result of wavInfo is returned as it is and does not pass
      // through fillTags.
      if (!id3) return wavInfo(file, size);
      section.emplace(file, id3->Offset(), id3->Size());
      readAs = "id3";
    } else {
      section.emplace(file, 0, size);
    }
    const readAtFunc readAt = [&](std::span<char> buf, int64_t off) { return section->ReadAt(buf, off); };
    std::optional<readerTags> tags = readTagStream(readAt, section->Size(), readAs);
    if (!tags) return out;
    fillTags(*tags, out);
  } catch (const std::exception& e) {
    log::Printf("local: reading tags of %s: %v", name, e.what());
  }
  return out;
}

}  // namespace vozo::local
