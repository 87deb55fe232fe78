#include "app/artwork/art_picture.h"

#include <algorithm>
#include <vector>

namespace vozo::app {
namespace {

bool isWebP(const QByteArray& b) {
  return b.size() >= 12 && b.startsWith("RIFF") && b.mid(8, 4) == "WEBP";
}

uint32_t le32(const char* p) {
  const auto* u = reinterpret_cast<const uchar*>(p);
  return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}

void putLe32(QByteArray& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xff));
}

// One RIFF chunk inside `data`, whole with header and padding.
struct Chunk {
  QByteArray id;
  qsizetype at = 0;       // where its header starts
  qsizetype payload = 0;  // where its payload starts
  uint32_t size = 0;      // payload length
  qsizetype end = 0;      // past its padding
};

// The chunks of data[from, to); nullopt when a declared size runs past `to`.
std::optional<std::vector<Chunk>> chunksOf(const QByteArray& data, qsizetype from, qsizetype to) {
  std::vector<Chunk> chunks;
  qsizetype at = from;
  while (to - at >= 8) {
    Chunk c;
    c.id = data.mid(at, 4);
    c.at = at;
    c.size = le32(data.constData() + at + 4);
    c.payload = at + 8;
    if (qsizetype(c.size) > to - c.payload) return std::nullopt;
    c.end = std::min<qsizetype>(to, c.payload + c.size + (c.size & 1));
    chunks.push_back(c);
    at = c.end;
  }
  return chunks;
}

QByteArray wholeChunk(const QByteArray& data, const Chunk& c) {
  QByteArray out = data.mid(c.at, c.end - c.at);
  if (c.size & 1 && out.size() < qsizetype(8 + c.size + 1)) out.append('\0');
  return out;
}

}  // namespace

std::optional<QByteArray> firstWebPFrame(const QByteArray& bytes) {
  if (!isWebP(bytes)) return std::nullopt;
  auto top = chunksOf(bytes, 12, bytes.size());
  if (!top) return std::nullopt;
  const auto frame = std::find_if(top->begin(), top->end(),
                                  [](const Chunk& c) { return c.id == "ANMF" && c.size >= 16; });
  if (frame == top->end()) return std::nullopt;

  const qsizetype header = frame->payload;
  auto subs = chunksOf(bytes, header + 16, frame->payload + frame->size);
  if (!subs) return std::nullopt;
  QByteArray chunks;
  const Chunk* alpha = nullptr;
  for (const Chunk& c : *subs) {
    if (c.id == "ALPH") {
      alpha = &c;
    } else if (c.id == "VP8 ") {
      if (alpha) {
        chunks.append("VP8X");
        putLe32(chunks, 10);
        chunks.append(char(0x10));
        chunks.append(3, '\0');
        // Canvas width and height minus one, three bytes each, as the frame
        // header holds them.
        chunks.append(bytes.mid(header + 6, 6));
        chunks.append(wholeChunk(bytes, *alpha));
      }
      chunks.append(wholeChunk(bytes, c));
      break;
    } else if (c.id == "VP8L") {
      chunks.append(wholeChunk(bytes, c));
      break;
    }
  }
  if (chunks.isEmpty()) return std::nullopt;
  QByteArray out("RIFF");
  putLe32(out, uint32_t(4 + chunks.size()));
  out.append("WEBP");
  out.append(chunks);
  return out;
}

}  // namespace vozo::app
