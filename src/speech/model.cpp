/*
 * Downloads the speech model's files, checks them by SHA-256 and removes them. Download asks for
 * each file whose size is wrong; fetch resumes its ".part" file through get, hashes the whole of
 * it and renames it into place on a match. Installed compares sizes alone, while verifyModel
 * computes digests and remembers the good ones in a stamp file. The state they share is on disk:
 * verifyModel deletes a damaged file, and the size checks in Installed and Download then find it
 * missing.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "music/file_handle.h"
#include "music/files.h"
#include "music/format.h"
#include "speech/internal.h"

namespace vozo::speech {

namespace {

constexpr size_t kPiece = 256 * 1024;
const char* const kModelFolder = "qwen3-asr-0.6b-int8";
// Beside the model files: the files whose digests were checked, as
// "name<TAB>size<TAB>modification time in nanoseconds" lines.
const char* const kStamp = ".verified";

// Stops a body that has delivered every byte expected.
const Error& errEnough() {
  static const Error e = Error::New("speech: the whole file is held");
  return e;
}

// -1 stands for a path that is missing or not a regular file, and so matches no expected size.
int64_t fileSize(const fs::path& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

// Empty when the file is missing. Nanoseconds let a rewrite within the same second, at the same
// size, still change the stamp.
std::string stampOf(const fs::path& path, const std::string& name) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return {};
  const int64_t mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  return Sprintf("%s\t%d\t%d", name, static_cast<int64_t>(st.st_size), mtime);
}

// Fetches the rest of a file into its open part file.
Error get(const http::CancelToken& cancel, const std::string& url, int fd, Sha256& sum, int64_t& held,
          int64_t size, const std::function<void(int64_t)>& progress) {
  http::Request req;
  req.url = url;
  req.cancel = cancel;
  if (held > 0) req.headers.Set("Range", Sprintf("bytes=%d-", held));
  std::string piece;
  piece.reserve(kPiece);
  Error writeErr;
  // `sum` and `held` move only after the write succeeds, so they describe what the part file
  // holds.
  auto flush = [&]() -> Error {
    if (piece.empty()) return {};
    if (!writeAll(fd, piece)) return SystemError("write", url, errno);
    sum.Add(piece);
    held += static_cast<int64_t>(piece.size());
    piece.clear();
    if (progress) progress(held);
    return {};
  };
  req.onResponse = [&](const http::Response& resp) -> Error {
    if (resp.status == 206 && held > 0) {
      // A range that starts elsewhere would splice the wrong bytes in.
      const std::string range = resp.headers.Get("Content-Range");
      // The dash is part of the comparison, so a range from byte 1000 does not pass for one from
      // byte 100.
      const std::string want = Sprintf("bytes %d-", held);
      if (range.compare(0, want.size(), want) != 0) {
        return Errorf("speech: %s: the server sent the range %q, not from byte %d", url, range, held);
      }
      if (::lseek(fd, held, SEEK_SET) < 0) return SystemError("seek", url, errno);
      return {};
    }
    if (resp.status != 200) return Errorf("speech: %s: %s", url, resp.statusText);
    if (held > 0) {
      // The server ignored the range and sends the whole file.
      sum.Reset();
      if (::ftruncate(fd, 0) != 0) return SystemError("truncate", url, errno);
      held = 0;
    }
    // Truncating does not move the file offset; without the seek, new bytes would land at the old
    // position behind a hole of zeros.
    if (::lseek(fd, 0, SEEK_SET) < 0) return SystemError("seek", url, errno);
    return {};
  };
  req.onBody = [&](std::string_view chunk) -> Error {
    while (!chunk.empty()) {
      const size_t take = std::min(chunk.size(), kPiece - piece.size());
      piece.append(chunk.substr(0, take));
      chunk.remove_prefix(take);
      // Bytes in `piece` are not yet in `held`, so the two are added to see the end. A body longer
      // than `size` is not trimmed: the extra bytes taken in are hashed too, and the digest in
      // fetch does not match.
      if (piece.size() == kPiece || held + static_cast<int64_t>(piece.size()) >= size) {
        if (Error err = flush()) return err;
        if (held >= size) return errEnough();
      }
    }
    return {};
  };
  static const http::Client client;
  Result<http::Response> resp = client.Do(req);
  // errEnough is how a complete body ends the request, not a failure. After a real error the
  // unwritten tail in `piece` is dropped; the part file ends at `held`, where a later fetch
  // resumes.
  if (!resp && resp.error() != errEnough()) return resp.error();
  return flush();
}

}  // namespace

const Error& ErrBadDownload() {
  static const Error e = Error::New("speech: the download does not match the model");
  return e;
}

const Error& ErrDamagedModel() {
  static const Error e = Error::New("speech: the model files are damaged");
  return e;
}

std::vector<ModelFile> ModelFiles() {
  return {
      {"conv_frontend.onnx", 44148281, "d22dc4423e0940e49884e903d2ea2f7e5567c14fc1aed97e4e26d6b8f208ef9e",
       "model_0.6B/conv_frontend.onnx"},
      {"encoder.int8.onnx", 182491662, "60748d3e6744a57c9c91e1b17424a6c2990567e8adceb0783940c03ed98fa9d9",
       "model_0.6B/encoder.int8.onnx"},
      {"decoder.int8.onnx", 755914231, "4f6885be5959ae26af3089d38ee7972c5fafbeeb1cf8d5e76eab6d8b61ca5771",
       "model_0.6B/decoder.int8.onnx"},
      {"tokenizer/merges.txt", 1671853, "8831e4f1a044471340f7c0a83d7bd71306a5b867e95fd870f74d0c5308a904d5",
       "tokenizer/merges.txt"},
      {"tokenizer/tokenizer_config.json", 12487, "4942d005604266809309cabc9f4e9cb89ce855d59b14681fdc0e1cc62ea26c4c",
       "tokenizer/tokenizer_config.json"},
      {"tokenizer/vocab.json", 2776833, "ca10d7e9fb3ed18575dd1e277a2579c16d108e32f27439684afa0e10b1440910",
       "tokenizer/vocab.json"},
  };
}

fs::path ModelDir(const fs::path& modelsFolder) { return modelsFolder / kModelFolder; }

// The table in ModelFiles adds up to 987,015,347 bytes.
int64_t ModelSize(const std::vector<ModelFile>& files) {
  int64_t total = 0;
  for (const ModelFile& f : files) total += f.size;
  return total;
}

// Compares sizes without reading contents, so a damaged file of the right size still counts until
// verifyModel deletes it. The libraries must be in place as well as the model.
bool Installed(const fs::path& modelsFolder, const std::vector<ModelFile>& files) {
  if (!Available()) return false;
  const fs::path dir = ModelDir(modelsFolder);
  for (const ModelFile& f : files) {
    if (fileSize(dir / f.name) != f.size) return false;
  }
  const fs::path lib = LibDir();
  for (const NativeFile& f : Natives()) {
    if (fileSize(lib / f.name) != f.size) return false;
  }
  return true;
}

Error fetch(const http::CancelToken& cancel, const std::string& url, const fs::path& path, int64_t size,
            const std::string& sha256, const std::function<void(int64_t held)>& progress) {
  const fs::path part = path.string() + ".part";
  // Opened without O_TRUNC: the bytes of an interrupted download are read back below, since the
  // running hash is not kept on disk, and new ones follow them.
  fileHandle fd(::open(part.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (!fd) return SystemError("open", part, errno);
  Sha256 sum;
  int64_t held = 0;
  std::string buf(kPiece, '\0');
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return SystemError("read", part, errno);
    }
    if (n == 0) break;
    sum.Add(std::string_view(buf.data(), static_cast<size_t>(n)));
    held += n;
  }
  if (held > size) {
    sum.Reset();
    if (::ftruncate(fd.get(), 0) != 0) return SystemError("truncate", part, errno);
    if (::lseek(fd.get(), 0, SEEK_SET) < 0) return SystemError("seek", part, errno);
    held = 0;
  }
  // A part file that is already complete skips the network and goes straight to the digest.
  if (held < size) {
    if (Error err = get(cancel, url, fd.get(), sum, held, size, progress)) return err;
  }
  fd.reset();
  // Only a file whose whole content matched gets its final name, so an interrupted download never
  // stands at `path`.
  if (sum.Hex() == sha256) {
    std::error_code ec;
    fs::rename(part, path, ec);
    if (ec) return Errorf("speech: rename %s: %s", part.string(), ec.message());
    return {};
  }
  std::error_code ec;
  // Wrong bytes must not be resumed from; the next attempt starts at zero.
  fs::remove(part, ec);
  return ErrBadDownload();
}

Error Download(const http::CancelToken& cancel, const fs::path& modelsFolder, const ModelSource& source,
               const DownloadProgress& progress) {
  if (!Available()) return ErrNoLibrary();
  // The libraries come with the program; a download cannot mend them.
  const fs::path lib = LibDir();
  const bool ownLibs = std::getenv("SHERPA_ONNX_DIR") == nullptr || std::string(std::getenv("SHERPA_ONNX_DIR")).empty();
  for (const NativeFile& f : Natives()) {
    const fs::path p = lib / f.name;
    // Libraries from SHERPA_ONNX_DIR may be another build, so they need only exist; the program's
    // own must match their digests.
    if (ownLibs ? digest(p) != f.sha256 : fileSize(p) < 0) {
      return Errorf("speech: %s is missing or damaged in %s; reinstall the program", f.name, lib.string());
    }
  }
  const fs::path dir = ModelDir(modelsFolder);
  const int64_t total = ModelSize(source.files);
  int64_t done = 0;
  for (const ModelFile& f : source.files) {
    const fs::path path = dir / f.name;
    if (fileSize(path) != f.size) {
      std::error_code ec;
      fs::create_directories(path.parent_path(), ec);
      if (ec) return Errorf("speech: creating %s: %s", path.parent_path().string(), ec.message());
      std::vector<std::string> urls;
      if (!source.mirror.empty()) urls.push_back(source.mirror + f.mirrorPath);
      urls.push_back(source.hub + source.revision + "/" + f.name);
      Error last;
      for (const std::string& url : urls) {
        // When the first address breaks off midway, the second continues from the same part file;
        // after a digest mismatch fetch has already removed it.
        last = fetch(cancel, url, path, f.size, f.sha256, [&](int64_t held) {
          if (progress) progress(done + held, total);
        });
        if (!last || cancel.Cancelled()) break;
      }
      if (last) return last;
    }
    // Files that were already present count too, so progress ends at `total`.
    done += f.size;
    if (progress) progress(done, total);
  }
  return {};
}

// Part files and the stamp go too, as they lie in the same folder. A folder that does not exist is
// no error.
Error Remove(const fs::path& modelsFolder) {
  std::error_code ec;
  fs::remove_all(ModelDir(modelsFolder), ec);
  if (ec) return Errorf("speech: removing %s: %s", ModelDir(modelsFolder).string(), ec.message());
  return {};
}

Error verifyModel(const fs::path& modelDir, const std::vector<ModelFile>& files) {
  const fs::path stampPath = modelDir / kStamp;
  std::vector<std::string> known;
  {
    std::ifstream in(stampPath);
    for (std::string line; std::getline(in, line);) known.push_back(line);
  }
  std::string stamps;
  bool damaged = false;
  for (const ModelFile& f : files) {
    const fs::path path = modelDir / f.name;
    // Taken before hashing, so a file changed meanwhile no longer fits its stamp and is checked
    // again next time.
    const std::string stamp = stampOf(path, f.name);
    if (stamp.empty()) {
      damaged = true;
      continue;
    }
    if (std::find(known.begin(), known.end(), stamp) == known.end()) {
      if (fileSize(path) != f.size || digest(path) != f.sha256) {
        // Gone, so that the next download fetches it again.
        std::error_code ec;
        fs::remove(path, ec);
        damaged = true;
        continue;
      }
    }
    // Damaged and missing files leave no line, and the stamp file is rewritten whole. Losing it
    // costs only another round of hashing.
    stamps += stamp + "\n";
  }
  (void)writeAtomic(stampPath, stamps, 0644, Durability::Unsynced);
  if (damaged) return ErrDamagedModel();
  return {};
}

}  // namespace vozo::speech
