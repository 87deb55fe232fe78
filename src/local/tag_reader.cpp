/*
 * Reads tags through TagLib and copies them into readerTags, which owns its strings and so
 * outlives the TagLib objects. readTagStream wraps the caller's read function in a stream, picks a
 * reader by audio kind, and that reader opens the matching TagLib file and passes its tag to a
 * fill function. Known fields go to named members, while text fields also go to a raw map, where
 * later steps look for values such as replay gain. Texts that may be in a mislabelled legacy
 * encoding carry a flag and are not repaired here. TagLib's process-wide hooks must be in place
 * before the first file is opened.
 */
#include "local/tag_reader.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <string>

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/tdebuglistener.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tiostream.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include "local/tag_text.h"
#include "music/ascii.h"

namespace vozo::local {

namespace {

// A read-only TagLib stream over a byte source.
class sourceStream final : public TagLib::IOStream {
 public:
  // Keeps a reference to the read function, not a copy, so the function must outlive the stream. A
  // negative length is taken as an empty source.
  sourceStream(const readAtFunc& readAt, int64_t length) : readAt_(readAt), length_(std::max<int64_t>(length, 0)) {}

  TagLib::FileName name() const override { return ""; }

  TagLib::ByteVector readBlock(unsigned long length) override {
    const int64_t left = length_ - pos_;
    if (left <= 0 || length == 0) return {};
    // Capping the request at what is left bounds the buffer too, whatever length a damaged tag
    // claims. At position 900 of 1000 bytes, a request for 1024 becomes 100.
    const auto want = static_cast<unsigned int>(std::min<int64_t>(static_cast<int64_t>(length), left));
    TagLib::ByteVector out(want, '\0');
    Result<size_t> n = readAt_(std::span<char>(out.data(), want), pos_);
    // A failed read looks like the end of the data to TagLib and leaves the position where it was.
    if (!n) return {};
    // After a short read both the block and the position follow the bytes that really arrived, so
    // no zero padding is taken for data.
    out.resize(static_cast<unsigned int>(*n));
    pos_ += static_cast<int64_t>(*n);
    return out;
  }

  // The writing calls have to exist for the interface but do nothing.
  void writeBlock(const TagLib::ByteVector&) override {}
  void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
  void removeBlock(unsigned long, unsigned long) override {}
  bool readOnly() const override { return true; }
  bool isOpen() const override { return true; }

  void seek(long offset, Position p) override {
    int64_t base = 0;
    if (p == Current) base = pos_;
    else if (p == End) base = length_;
    // A seek before the start stops at 0: with 1000 bytes, -128 from the end lands on 872 and
    // -2000 on 0. Positions past the end are allowed, and readBlock then returns an empty block.
    pos_ = std::max<int64_t>(0, base + offset);
  }

  long tell() const override { return static_cast<long>(pos_); }
  long length() override { return static_cast<long>(length_); }
  void truncate(long) override {}

 private:
  const readAtFunc& readAt_;
  int64_t length_;
  int64_t pos_ = 0;
};

// TagLib reports damaged files on standard error; a library scan meets
// plenty of them and says nothing.
class quietListener final : public TagLib::DebugListener {
 public:
  void printMessage(const TagLib::String&) override {}
};

// Hands on the bytes of an ID3v1 field as Latin-1 characters, for repair
// with the other legacy texts. A field filled to its full width (no NUL)
// often ends with the first byte of a GBK character whose second byte did
// not fit; that lone byte is dropped, or the whole text would fail to read
// as GBK.
class id3v1Bytes final : public TagLib::ID3v1::StringHandler {
 public:
  TagLib::String parse(const TagLib::ByteVector& data) const override {
    const std::string_view raw(data.data(), data.size());
    const size_t nul = raw.find('\0');
    std::string bytes(raw.substr(0, nul));
    if (nul == std::string_view::npos) bytes = withoutCutGBKChar(bytes);
    // Latin-1 maps each byte to the character of the same number, so no byte is lost and the
    // repair can later turn the characters back into the original bytes.
    return TagLib::String(TagLib::ByteVector(bytes.data(), static_cast<unsigned int>(bytes.size())),
                          TagLib::String::Latin1);
  }
};

// Once per process, before the first tag is read.
void setUpTagLib() {
  // TagLib keeps only the pointers it is given, so both objects are static and stay in place
  // between calls.
  static quietListener listener;
  static id3v1Bytes id3v1;
  static std::once_flag once;
  // The setters change global state in TagLib while readers may start on several threads, so one
  // thread sets them and the others wait until it is done.
  std::call_once(once, [] {
    TagLib::setDebugListener(&listener);
    TagLib::ID3v1::Tag::setStringHandler(&id3v1);
  });
}

std::string utf8(const TagLib::String& s) { return s.to8Bit(true); }

// The values of a field that may hold several (artists), each kept apart by
// a separator that splitting a tag into artists knows.
std::string eachValue(const TagLib::StringList& values) {
  std::string out;
  for (const TagLib::String& v : values) {
    // Empty values are skipped so that no stray separator appears: {"A", "", "B"} gives "A; B".
    if (v.isEmpty()) continue;
    if (!out.empty()) out += "; ";
    out += utf8(v);
  }
  return out;
}

// The first number of "number/total" and the total.
std::pair<int, int> numberPair(std::string_view s) {
  const auto number = [](std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    int v = 0;
    std::from_chars(t.data(), t.data() + t.size(), v);
    return v;
  };
  const size_t slash = s.find('/');
  if (slash == std::string_view::npos) return {number(s), 0};
  return {number(s.substr(0, slash)), number(s.substr(slash + 1))};
}

void addRaw(rawTags& raw, const std::string& name, rawValue value) {
  std::string key = name;
  // Repeated names get a numbered suffix instead of overwriting each other: three TXXX frames
  // become TXXX, TXXX_1 and TXXX_2. Look such frames up by their description, not by key.
  for (int i = 1; raw.count(key) != 0; ++i) key = name + "_" + std::to_string(i);
  raw.emplace(std::move(key), std::move(value));
}

// Taggers often store other encodings in fields marked Latin-1, so such texts are flagged for
// repair. The Unicode encodings are taken at their word.
bool isLatin1(TagLib::String::Type t) { return t == TagLib::String::Latin1; }

// --- ID3v2 and ID3v1 -------------------------------------------------------

void fillID3v2(TagLib::ID3v2::Tag& tag, readerTags& out) {
  using namespace TagLib::ID3v2;
  for (Frame* frame : tag.frameList()) {
    const std::string id(frame->frameID().data(), frame->frameID().size());
    // Must be tested before TextIdentificationFrame, its base class, or that branch would take
    // these frames and their description would be lost.
    if (auto* user = dynamic_cast<UserTextIdentificationFrame*>(frame)) {
      const TagLib::StringList values = user->fieldList();
      // TagLib's field list starts with the description, so the value is the second entry. A frame
      // with a description alone gives an empty text.
      const std::string text = values.size() > 1 ? utf8(values[1]) : std::string();
      addRaw(out.raw, id, tagComment{"", utf8(user->description()), text, isLatin1(user->textEncoding())});
    } else if (auto* text = dynamic_cast<TextIdentificationFrame*>(frame)) {
      const tagText value{utf8(text->toString()), isLatin1(text->textEncoding())};
      // ID3v2.4 keeps several artists in one frame, NUL between them.
      const tagText artists{eachValue(text->fieldList()), value.legacy};
      if (id == "TIT2") out.title = value;
      else if (id == "TPE1") out.artist = artists;
      else if (id == "TALB") out.album = value;
      else if (id == "TPE2") out.albumArtist = artists;
      else if (id == "TRCK") std::tie(out.track, out.trackTotal) = numberPair(value.text);
      else if (id == "TPOS") std::tie(out.disc, out.discTotal) = numberPair(value.text);
      addRaw(out.raw, id, value);
    } else if (auto* comment = dynamic_cast<CommentsFrame*>(frame)) {
      const TagLib::ByteVector lang = comment->language();
      addRaw(out.raw, id,
             tagComment{std::string(lang.data(), lang.size()), utf8(comment->description()), utf8(comment->text()),
                        isLatin1(comment->textEncoding())});
    } else if (auto* lyrics = dynamic_cast<UnsynchronizedLyricsFrame*>(frame)) {
      const TagLib::ByteVector lang = lyrics->language();
      const tagComment value{std::string(lang.data(), lang.size()), utf8(lyrics->description()), utf8(lyrics->text()),
                             isLatin1(lyrics->textEncoding())};
      // The first lyrics frame that has text wins; later ones are still kept in raw.
      if (out.lyrics.text.empty()) out.lyrics = tagText{value.text, value.legacy};
      addRaw(out.raw, id, value);
    } else if (auto* pic = dynamic_cast<AttachedPictureFrame*>(frame)) {
      // Only the first picture is kept, whatever its type, and picture data stays out of raw.
      if (!out.picture) {
        const TagLib::ByteVector data = pic->picture();
        out.picture = tagPicture{utf8(pic->mimeType()), std::string(data.data(), data.size())};
      }
    }
  }
  out.year = static_cast<int>(tag.year());
}

void fillID3v1(TagLib::ID3v1::Tag& tag, readerTags& out) {
  // ID3v1 only knows Latin-1, so every text is a candidate for repair.
  out.title = tagText{utf8(tag.title()), true};
  out.artist = tagText{utf8(tag.artist()), true};
  out.album = tagText{utf8(tag.album()), true};
  out.track = static_cast<int>(tag.track());
  out.year = static_cast<int>(tag.year());
}

// What an ID3v2 tag lacks, taken from the ID3v1 tag of the same file.
void fillMissing(TagLib::ID3v1::Tag& tag, readerTags& out) {
  readerTags v1;
  fillID3v1(tag, v1);
  for (auto field : {&readerTags::title, &readerTags::artist, &readerTags::album}) {
    if ((out.*field).text.empty()) out.*field = std::move(v1.*field);
  }
  if (out.track == 0) out.track = v1.track;
  if (out.year == 0) out.year = v1.year;
}

std::optional<readerTags> readMPEG(TagLib::IOStream& stream) {
  // The last argument turns off the reading of audio properties, which tags don't need; the other
  // readers do the same. The file object doesn't own the stream, which must outlive it.
  TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
  readerTags out;
  // Without this test a file with no tag could not be told from one with empty fields, since `out`
  // would be blank in both cases.
  if (file.hasID3v2Tag()) {
    fillID3v2(*file.ID3v2Tag(), out);
    if (file.hasID3v1Tag()) fillMissing(*file.ID3v1Tag(), out);
    return out;
  }
  if (file.hasID3v1Tag()) {
    fillID3v1(*file.ID3v1Tag(), out);
    return out;
  }
  return std::nullopt;
}

// --- Vorbis comments -------------------------------------------------------

void fillXiph(TagLib::Ogg::XiphComment& c, readerTags& out) {
  // TagLib stores these field names in upper case, so the lookups below must use upper case
  // whatever the file has.
  const TagLib::Ogg::FieldListMap& fields = c.fieldListMap();
  const auto first = [&](const char* name) -> std::string {
    const auto it = fields.find(name);
    if (it == fields.end() || it->second.isEmpty()) return {};
    return utf8(it->second.front());
  };
  const auto every = [&](const char* name) -> std::string {
    const auto it = fields.find(name);
    return it == fields.end() ? std::string() : eachValue(it->second);
  };
  for (const auto& [name, values] : fields) {
    if (values.isEmpty()) continue;
    // Keys are lowered to match names such as "date" and "replaygain_track_gain" that are looked
    // up in raw later. The text is never legacy, because Vorbis comments are UTF-8 by definition.
    addRaw(out.raw, asciiLower(utf8(name)), tagText{utf8(values.front()), false});
  }
  out.title = tagText{first("TITLE")};
  out.artist = tagText{every("ARTIST")};
  out.album = tagText{first("ALBUM")};
  std::string albumArtist = every("ALBUMARTIST");
  // Taggers spell this field in several ways; the next spelling is tried only while the one before
  // gave nothing.
  if (albumArtist.empty()) albumArtist = every("ALBUM ARTIST");
  if (albumArtist.empty()) albumArtist = every("ALBUM_ARTIST");
  out.albumArtist = tagText{albumArtist};
  std::tie(out.track, out.trackTotal) = numberPair(first("TRACKNUMBER"));
  std::tie(out.disc, out.discTotal) = numberPair(first("DISCNUMBER"));
  // A total inside "3/12" wins over the separate field, which serves only when the number came
  // alone.
  if (out.trackTotal == 0) out.trackTotal = numberPair(first("TRACKTOTAL")).first;
  if (out.discTotal == 0) out.discTotal = numberPair(first("DISCTOTAL")).first;
  out.year = numberPair(first("DATE")).first;
  if (out.year == 0) out.year = numberPair(first("YEAR")).first;
  out.lyrics = tagText{first("LYRICS")};
}

void firstPicture(const TagLib::List<TagLib::FLAC::Picture*>& pictures, readerTags& out) {
  if (out.picture || pictures.isEmpty()) return;
  const TagLib::FLAC::Picture* p = pictures.front();
  const TagLib::ByteVector data = p->data();
  out.picture = tagPicture{utf8(p->mimeType()), std::string(data.data(), data.size())};
}

std::optional<readerTags> readFLAC(TagLib::IOStream& stream) {
  TagLib::FLAC::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
  if (!file.isValid()) return std::nullopt;
  readerTags out;
  if (file.hasXiphComment()) fillXiph(*file.xiphComment(), out);
  // FLAC keeps pictures in blocks of their own, so they are read even when the file has no
  // comment.
  firstPicture(file.pictureList(), out);
  return out;
}

template <class F>
std::optional<readerTags> readOggAs(TagLib::IOStream& stream) {
  // A failed attempt with another codec leaves the stream somewhere in the middle, so each attempt
  // starts again from the beginning.
  stream.seek(0, TagLib::IOStream::Beginning);
  F file(&stream, false);
  if (!file.isValid() || file.tag() == nullptr) return std::nullopt;
  readerTags out;
  fillXiph(*file.tag(), out);
  firstPicture(file.tag()->pictureList(), out);
  return out;
}

// An Ogg container doesn't tell its codec from outside, so the codecs are tried in turn until
// TagLib finds one valid.
std::optional<readerTags> readOgg(TagLib::IOStream& stream) {
  if (auto t = readOggAs<TagLib::Ogg::Vorbis::File>(stream)) return t;
  if (auto t = readOggAs<TagLib::Ogg::Opus::File>(stream)) return t;
  return readOggAs<TagLib::Ogg::FLAC::File>(stream);
}

// --- MP4 -------------------------------------------------------------------

std::string mp4Mime(TagLib::MP4::CoverArt::Format f) {
  switch (f) {
    case TagLib::MP4::CoverArt::JPEG: return "image/jpeg";
    case TagLib::MP4::CoverArt::PNG: return "image/png";
    case TagLib::MP4::CoverArt::GIF: return "image/gif";
    case TagLib::MP4::CoverArt::BMP: return "image/bmp";
    // An unknown format leaves the type empty; the picture itself is still kept by readMP4.
    default: return {};
  }
}

std::optional<readerTags> readMP4(TagLib::IOStream& stream) {
  TagLib::MP4::File file(&stream, false);
  if (!file.isValid() || file.tag() == nullptr) return std::nullopt;
  readerTags out;
  const TagLib::MP4::ItemMap items = file.tag()->itemMap();
  const auto text = [&](const char* name) -> std::string {
    const auto it = items.find(name);
    if (it == items.end()) return {};
    const TagLib::StringList list = it->second.toStringList();
    return list.isEmpty() ? std::string() : utf8(list.front());
  };
  const auto every = [&](const char* name) -> std::string {
    const auto it = items.find(name);
    return it == items.end() ? std::string() : eachValue(it->second.toStringList());
  };
  for (const auto& [name, item] : items) {
    const TagLib::StringList list = item.toStringList();
    // Items that hold no strings, such as number pairs and covers, have an empty list here and are
    // left out of raw.
    if (list.isEmpty()) continue;
    std::string key = utf8(name);
    // Free-form items ("----:com.apple.iTunes:replaygain_track_gain") go by their own name.
    if (key.rfind("----:", 0) == 0) key = key.substr(key.rfind(':') + 1);
    addRaw(out.raw, key, tagText{utf8(list.front()), false});
  }
  // "\251" is the byte 0xA9 that starts these atom names. It is written in octal because a hex
  // escape has no length limit: in "\xA9alb" the "a" and "b" around the "l" are hex digits, and
  // the "a" would be swallowed into the escape.
  out.title = tagText{text("\251nam")};
  out.artist = tagText{every("\251ART")};
  out.album = tagText{text("\251alb")};
  out.albumArtist = tagText{every("aART")};
  out.lyrics = tagText{text("\251lyr")};
  out.year = numberPair(text("\251day")).first;
  // Track and disc numbers are stored as integer pairs, not text, so they bypass numberPair.
  if (const auto it = items.find("trkn"); it != items.end()) {
    out.track = it->second.toIntPair().first;
    out.trackTotal = it->second.toIntPair().second;
  }
  if (const auto it = items.find("disk"); it != items.end()) {
    out.disc = it->second.toIntPair().first;
    out.discTotal = it->second.toIntPair().second;
  }
  if (const auto it = items.find("covr"); it != items.end()) {
    const TagLib::MP4::CoverArtList covers = it->second.toCoverArtList();
    if (!covers.isEmpty()) {
      const TagLib::ByteVector data = covers.front().data();
      out.picture = tagPicture{mp4Mime(covers.front().format()), std::string(data.data(), data.size())};
    }
  }
  return out;
}

}  // namespace

std::optional<readerTags> readTagStream(const readAtFunc& readAt, int64_t length, std::string_view kind) {
  setUpTagLib();
  sourceStream stream(readAt, length);
  if (kind == "flac") return readFLAC(stream);
  if (kind == "ogg") return readOgg(stream);
  if (kind == "m4a") return readMP4(stream);
  // Takes every other kind, including "mp3", "aac" and "id3", since all of these carry ID3 tags.
  return readMPEG(stream);
}

}  // namespace vozo::local
