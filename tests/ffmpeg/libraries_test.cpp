// The codec libraries come into the process with their first use, and not
// with the program: each test runs in a process of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ffmpeg/libraries.h"

namespace vozo::ffmpeg {
namespace {

// Whether a library whose file name starts with `name` is mapped.
bool mapped(const std::string& name) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("/" + name) != std::string::npos) return true;
  }
  return false;
}

TEST(CodecLibraries, LoadOnFirstUseAndWork) {
  for (const char* lib : {"libavutil.so", "libavcodec.so", "libavformat.so"}) EXPECT_FALSE(mapped(lib)) << lib;
  EXPECT_FALSE(Loaded());

  ASSERT_FALSE(Load());
  EXPECT_TRUE(Loaded());
  for (const char* lib : {"libavutil.so", "libavcodec.so", "libavformat.so"}) EXPECT_TRUE(mapped(lib)) << lib;

  // One function from each library answers as FFmpeg's own would.
  EXPECT_STREQ(fn().avcodec_get_name(AV_CODEC_ID_FLAC), "flac");
  EXPECT_EQ(fn().av_rescale(3, 44100, 1000), 132);
  const AVInputFormat* ogg = fn().av_find_input_format("ogg");
  ASSERT_NE(ogg, nullptr);
  EXPECT_STREQ(ogg->name, "ogg");
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  EXPECT_EQ(fn().av_strerror(AVERROR_EOF, text, sizeof text), 0);
  EXPECT_STREQ(text, "End of file");
}

TEST(CodecLibraries, TheTableAsksForThemItself) {
  // A caller that skips Load() still gets the functions, loaded there.
  AVFrame* frame = fn().av_frame_alloc();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(Loaded());
  fn().av_frame_free(&frame);
  EXPECT_EQ(frame, nullptr);
}

}  // namespace
}  // namespace vozo::ffmpeg
