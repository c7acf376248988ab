// tesselon-render on video: movies as input (frame F is the movie's frame F), and raw frames
// through pipes between the real ffmpeg and the renderer at 8 and 16 bits and float. What
// comes out is what the renderer writes for the same frames read from image files.
#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "image_io/image_reader.h"
#include "tests/support/image_fixtures.h"
#include "tests/renderer/render_command_support.h"

namespace tesselon::testing {
namespace {

namespace fs = std::filesystem;

const std::string kFfmpeg = TESSELON_FFMPEG;
// With -y ffmpeg overwrites a file without asking, and with -nostdin it takes no keys from the
// terminal, so a run can't stop at a question. The log level leaves errors alone on standard
// error, which the assertions print when a run fails.
const std::vector<std::string> kQuiet{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"};

// The list is taken by value, so putting the quiet options in front changes this copy and not the
// caller's list. They have to come before the caller's arguments, which end with the output's
// name.
ProgramResult runFfmpeg(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), kQuiet.begin(), kQuiet.end());
  return runProgram(kFfmpeg, arguments);
}

// Frame 7 of stem "out" with extension "png" is out.0007.png, the name that both the renderer's
// #### and ffmpeg's %04d give it. The three have to agree, or the tests would look for files under
// other names.
std::string frameFile(const ScratchFolder& scratch, const std::string& stem, int frame, const char* extension) {
  char name[64];
  std::snprintf(name, sizeof name, "%s.%04d.%s", stem.c_str(), frame, extension);
  return (scratch / name).string();
}

// Every line of a renderer's standard error is one of its own messages.
void expectOnlyRendererLines(const std::string& err) {
  // Empty text passes without a check. A newline at the very end puts at on the size and ends the
  // loop, so no empty last line is tested, but an empty line between two others fails.
  std::size_t at = 0;
  while (at < err.size()) {
    const std::size_t end = err.find('\n', at);
    // When no newline is left, end is npos and end - at is still larger than what remains, so
    // substr takes the rest of the text. That last line is checked before the break below.
    const std::string line = err.substr(at, end - at);
    // Searching backwards from position 0 can match at the very start and nowhere else, so this
    // asks whether the line begins with the prefix.
    EXPECT_EQ(line.rfind("tesselon-render: ", 0), 0u) << "not the renderer's: " << line;
    if (end == std::string::npos) break;
    at = end + 1;
  }
}

// Writes `frames` frames of ffmpeg's test source into `movie` with the given encoding, and the
// movie's frames as ffmpeg decodes them into in.0000.png, in.0001.png, ... of the scratch folder.
void makeMovieAndItsFrames(const ScratchFolder& scratch, const std::string& movie, int frames,
                           const std::vector<std::string>& encoding, const char* framePixels) {
  std::vector<std::string> make{"-f", "lavfi", "-i", "testsrc2=size=176x96:rate=25", "-frames:v",
                                std::to_string(frames)};
  make.insert(make.end(), encoding.begin(), encoding.end());
  make.push_back(movie);
  ProgramResult made = runFfmpeg(make);
  ASSERT_EQ(made.exitCode, 0) << made.err;
  made = runFfmpeg({"-i", movie, "-pix_fmt", framePixels, "-start_number", "0", (scratch / "in.%04d.png").string()});
  ASSERT_EQ(made.exitCode, 0) << made.err;
}

// The effect values of the renders; constant, so that frames differ only where the movie does.
const std::vector<std::string> kStill{"--rotation", "30", "--tile-size", "12", "--horizontal-scale", "80"};

struct MovieCase {
  const char* name;
  std::vector<std::string> encoding;  // ffmpeg's options for the movie
  const char* framePixels;            // ffmpeg's -pix_fmt for the frames as PNG
};

// H.264 holds frames back in its decoder (B-frames), which its last frames test; ProRes 4444
// is a 10-bit movie with alpha, read as 16 bits.
const MovieCase kMovies[] = {
    {"H264", {"-c:v", "libx264", "-pix_fmt", "yuv420p"}, "rgb24"},
    {"ProRes4444", {"-c:v", "prores_ks", "-profile:v", "4444", "-pix_fmt", "yuva444p10le"}, "rgba64be"},
};

TEST(RenderVideo, MovieFramesAreTheMoviesOwnFrames) {
  for (const MovieCase& c : kMovies) {
    SCOPED_TRACE(c.name);
    const ScratchFolder scratch;
    const std::string movie = (scratch / "clip.mov").string();
    ASSERT_NO_FATAL_FAILURE(makeMovieAndItsFrames(scratch, movie, 10, c.encoding, c.framePixels));

    // Out of order: the decoder is started again for an earlier frame.
    std::vector<std::string> fromMovie{movie, "-o", (scratch / "movie.####.png").string(), "--frames", "8,1,9"};
    fromMovie.insert(fromMovie.end(), kStill.begin(), kStill.end());
    const ProgramResult run = runRenderer(fromMovie);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<std::string> fromFiles{(scratch / "in.####.png").string(), "-o", (scratch / "files.####.png").string(),
                                       "--frames", "1,8,9"};
    fromFiles.insert(fromFiles.end(), kStill.begin(), kStill.end());
    const ProgramResult reference = runRenderer(fromFiles);
    ASSERT_EQ(reference.exitCode, 0) << reference.err;

    std::vector<Image> frames;
    for (const int frame : {1, 8, 9}) {
      frames.push_back(readExisting(frameFile(scratch, "movie", frame, "png")));
      EXPECT_TRUE(samePixels(frames.back(), readExisting(frameFile(scratch, "files", frame, "png"))))
          << "frame " << frame;
    }
    EXPECT_FALSE(samePixels(frames[0], frames[1]));
    EXPECT_FALSE(samePixels(frames[1], frames[2]));
    EXPECT_FALSE(samePixels(frames[0], frames[2]));
  }
}

TEST(RenderVideo, MovieFramesPastTheEndAreRefusedBeforeAnyWork) {
  const ScratchFolder scratch;
  const std::string movie = (scratch / "clip.mp4").string();
  const ProgramResult made =
      runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=25", "-frames:v", "10", "-c:v", "libx264", movie});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const std::vector<std::string> before = scratch.entries();
  const ProgramResult run = runRenderer({movie, "-o", (scratch / "out.####.png").string(), "--frames", "0-10"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("clip.mp4: --frames asks for frame 10, but the movie has 10 frames (0 to 9) as ffmpeg decodes it"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(scratch.entries(), before);
}

// Movies whose container counts other frames than ffmpeg decodes: a variable-frame-rate AVI
// whose header counts the frames it drops (66 for 30 decoded), and Matroska under the name
// .mov. Frames are counted as decoded, before any work, in a dry run too.
TEST(RenderVideo, MovieFramesAreCountedAsFfmpegDecodesThem) {
  const ScratchFolder scratch;
  struct Case {
    const char* name;
    std::vector<std::string> make;  // ffmpeg's arguments after the input, before the output
    const char* file;
  };
  const Case cases[] = {
      {"VariableRateAvi", {"-vf", "setpts=N*2.25/30/TB", "-c:v", "mpeg4", "-fps_mode", "passthrough", "-r", "30"}, "vfr.avi"},
      {"MatroskaNamedMov", {"-c:v", "libx264", "-f", "matroska"}, "mkv.mov"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> make{"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=30", "-frames:v", "30"};
    make.insert(make.end(), c.make.begin(), c.make.end());
    make.push_back((scratch / c.file).string());
    const ProgramResult made = runFfmpeg(make);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::vector<std::string> before = scratch.entries();
    for (const bool dry : {true, false}) {
      std::vector<std::string> past{(scratch / c.file).string(), "-o", (scratch / "past.####.png").string(), "--frames", "28-30"};
      if (dry) past.push_back("-n");
      const ProgramResult refused = runRenderer(past);
      EXPECT_EQ(refused.exitCode, 1) << refused.err;
      EXPECT_NE(refused.err.find(std::string(c.file) + ": --frames asks for frame 30, but the movie has 30 frames (0 to 29) as ffmpeg decodes it"),
                std::string::npos)
          << refused.err;
      EXPECT_EQ(scratch.entries(), before);
    }
    const ProgramResult last = runRenderer({(scratch / c.file).string(), "-o", (scratch / "last.####.png").string(), "--frames", "29"});
    EXPECT_EQ(last.exitCode, 0) << last.err;
    EXPECT_EQ(last.err, "");
    fs::remove(scratch / "last.0029.png");
  }
}

// Containers that OpenImageIO does not open by their extension (Matroska, WebM, MXF, MPEG-TS,
// MPEG program streams, Ogg) are movies too: described by ffprobe, decoded by ffmpeg, and each
// frame's render is the render of ffmpeg's own decoding of that frame. Lossless FFV1 in
// Matroska at 10 bits with alpha is read as 16 bits with its alpha.
TEST(RenderVideo, ContainersOnlyFfmpegOpensAreMoviesToo) {
  struct Case {
    const char* file;
    std::vector<std::string> encoding;
    const char* framePixels;  // ffmpeg's -pix_fmt for the frames as PNG
    const char* described;    // what -v says of the input
  };
  const Case cases[] = {
      {"ffv1.mkv", {"-c:v", "ffv1", "-pix_fmt", "yuv444p"}, "rgb24", "3 channels of uint8"},
      {"ffv1-alpha.mkv", {"-c:v", "ffv1", "-pix_fmt", "yuva444p10le"}, "rgba64be", "4 channels of uint16"},
      {"vp9.webm", {"-c:v", "libvpx-vp9", "-lossless", "1", "-deadline", "realtime", "-cpu-used", "8"}, "rgb24",
       "3 channels of uint8"},
      {"mpeg2.mxf", {"-c:v", "mpeg2video"}, "rgb24", "3 channels of uint8"},
      {"h264.ts", {"-c:v", "libx264", "-pix_fmt", "yuv420p"}, "rgb24", "3 channels of uint8"},
      {"mpeg2.m2ts", {"-c:v", "mpeg2video"}, "rgb24", "3 channels of uint8"},
      {"h264.mts", {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-f", "mpegts"}, "rgb24", "3 channels of uint8"},
      {"mpeg1.mpeg", {"-c:v", "mpeg1video"}, "rgb24", "3 channels of uint8"},
      {"theora.ogv", {"-c:v", "libtheora"}, "rgb24", "3 channels of uint8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const ScratchFolder scratch;
    const std::string movie = (scratch / c.file).string();
    ASSERT_NO_FATAL_FAILURE(makeMovieAndItsFrames(scratch, movie, 8, c.encoding, c.framePixels));

    std::vector<std::string> fromMovie{movie, "-o", (scratch / "movie.####.png").string(), "--frames", "6,1,7", "-v"};
    fromMovie.insert(fromMovie.end(), kStill.begin(), kStill.end());
    const ProgramResult run = runRenderer(fromMovie);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("input " + movie + ": 176 x 96, " + c.described + " (FFmpeg movie)"), std::string::npos)
        << run.err;
    std::vector<std::string> fromFiles{(scratch / "in.####.png").string(), "-o", (scratch / "files.####.png").string(),
                                       "--frames", "1,6,7"};
    fromFiles.insert(fromFiles.end(), kStill.begin(), kStill.end());
    const ProgramResult reference = runRenderer(fromFiles);
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    for (const int frame : {1, 6, 7}) {
      EXPECT_TRUE(samePixels(readExisting(frameFile(scratch, "movie", frame, "png")),
                             readExisting(frameFile(scratch, "files", frame, "png"))))
          << "frame " << frame;
    }
    EXPECT_FALSE(samePixels(readExisting(frameFile(scratch, "movie", 6, "png")),
                            readExisting(frameFile(scratch, "movie", 7, "png"))));

    // Counted as ffmpeg decodes them, as every movie is (Matroska's header gives no count).
    if (c.file == std::string("ffv1.mkv")) {
      const ProgramResult past = runRenderer({movie, "-o", (scratch / "past.####.png").string(), "--frames", "8", "-n"});
      EXPECT_EQ(past.exitCode, 1) << past.err;
      EXPECT_NE(past.err.find("--frames asks for frame 8, but the movie has 8 frames (0 to 7) as ffmpeg decodes it"),
                std::string::npos)
          << past.err;
    }
  }
}

// A movie whose name, given relative to the current folder, reads as one of ffmpeg's protocols
// ("concat:clip.mkv") is the file of that name, not what the protocol would open (clip.mkv, a
// different movie here).
TEST(RenderVideo, AMovieNamedLikeAnFfmpegProtocolIsThatFile) {
  const ScratchFolder scratch;
  const fs::path working = fs::current_path();
  fs::current_path(scratch.path());
  struct BackToWorkingFolder {
    fs::path folder;
    ~BackToWorkingFolder() { fs::current_path(folder); }
  } back{working};
  for (const auto& [source, file] : {std::pair{"testsrc2", "file:concat:clip.mkv"}, std::pair{"smptebars", "clip.mkv"}}) {
    const ProgramResult made = runFfmpeg({"-f", "lavfi", "-i", std::string(source) + "=size=64x36:rate=25", "-frames:v",
                                          "2", "-c:v", "ffv1", "-pix_fmt", "yuv444p", file});
    ASSERT_EQ(made.exitCode, 0) << made.err;
  }
  ProgramResult made = runFfmpeg({"-i", "file:concat:clip.mkv", "-pix_fmt", "rgb24", "-frames:v", "1", "frame.png"});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  std::vector<std::string> fromMovie{"concat:clip.mkv", "-o", "movie.####.png", "--frames", "0"};
  fromMovie.insert(fromMovie.end(), kStill.begin(), kStill.end());
  const ProgramResult run = runRenderer(fromMovie);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> fromFile{"frame.png", "-o", "file.png"};
  fromFile.insert(fromFile.end(), kStill.begin(), kStill.end());
  const ProgramResult reference = runRenderer(fromFile);
  ASSERT_EQ(reference.exitCode, 0) << reference.err;
  EXPECT_TRUE(samePixels(readExisting(scratch / "movie.0000.png"), readExisting(scratch / "file.png")));
}

// A file of such a name that ffmpeg does not read, or one without a picture, is refused with
// what ffprobe said, in a dry run too, and nothing is written; such a name is no output format.
TEST(RenderVideo, ContainersOnlyFfmpegOpensThatDoNotReadAreRefused) {
  const ScratchFolder scratch;
  const std::string whole = (scratch / "whole.mkv").string();
  ProgramResult made = runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=25", "-frames:v", "4", "-c:v", "ffv1", whole});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  std::vector<uint8_t> bytes = readBytes(whole);
  fs::remove(whole);
  for (std::size_t i = 0; i < 64 && i < bytes.size(); ++i) bytes[i] = uint8_t(i * 37 + 11);  // its EBML header
  writeBytes(scratch / "corrupt.mkv", bytes);
  writeBytes(scratch / "empty.webm", {});
  writeBytes(scratch / "text.ts", {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'v', 'i', 'e', '\n'});
  made = runFfmpeg({"-f", "lavfi", "-i", "sine", "-t", "0.2", (scratch / "sound.mkv").string()});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const std::vector<std::string> before = scratch.entries();
  struct Case {
    const char* file;
    const char* said;
  };
  const Case cases[] = {
      {"corrupt.mkv", ": not a movie that ffmpeg reads, or corrupt (Invalid data found when processing input)"},
      {"empty.webm", ": not a movie that ffmpeg reads, or corrupt ("},
      {"text.ts", ": not a movie that ffmpeg reads, or corrupt ("},
      {"sound.mkv", ": holds no video stream that ffmpeg reads"},
  };
  for (const Case& c : cases) {
    for (const bool dry : {false, true}) {
      SCOPED_TRACE(std::string(c.file) + (dry ? " dry run" : ""));
      std::vector<std::string> arguments{(scratch / c.file).string(), "-o", (scratch / "out.####.png").string(),
                                         "--frames", "0-1"};
      if (dry) arguments.push_back("-n");
      const ProgramResult refused = runRenderer(arguments);
      EXPECT_EQ(refused.exitCode, 1) << refused.err;
      EXPECT_NE(refused.err.find("tesselon-render: error: " + (scratch / c.file).string() + c.said), std::string::npos)
          << refused.err;
      EXPECT_EQ(scratch.entries(), before);
    }
  }
  const ProgramResult written = runRenderer({"-o", (scratch / "out.mkv").string()});
  EXPECT_EQ(written.exitCode, 2) << written.err;
  EXPECT_NE(written.err.find("out.mkv: Movie files (.mkv) can be read but not written"), std::string::npos) << written.err;
  EXPECT_EQ(scratch.entries(), before);
}

// Corrupt H.264 data decodes into smeared frames while ffmpeg exits 0: what the decoder said
// is a warning, and with --strict an error before anything is written.
TEST(RenderVideo, WhatTheDecoderSaysOfCorruptDataIsToldOrWithStrictRefused) {
  const ScratchFolder scratch;
  const std::string whole = (scratch / "whole.mp4").string(), movie = (scratch / "corrupt.mp4").string();
  const ProgramResult made = runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25", "-frames:v", "10",
                                        "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "5", whole});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  std::vector<uint8_t> bytes = readBytes(whole);
  for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 200; ++i) bytes[i] = uint8_t(i * 73);
  writeBytes(movie, bytes);
  fs::remove(whole);
  const std::vector<std::string> before = scratch.entries();
  const std::vector<std::string> render{movie, "-o", (scratch / "out.####.png").string(), "--frames", "0-9"};
  std::vector<std::string> strict = render;
  strict.push_back("--strict");
  const ProgramResult refused = runRenderer(strict);
  EXPECT_EQ(refused.exitCode, 1) << refused.err;
  EXPECT_NE(refused.err.find("corrupt.mp4: ffmpeg reports faults in the frames asked for: h264: "), std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("(--strict: nothing was written)"), std::string::npos) << refused.err;
  EXPECT_EQ(scratch.entries(), before);
  const ProgramResult warned = runRenderer(render);
  EXPECT_EQ(warned.exitCode, 0) << warned.err;
  EXPECT_EQ(warned.err.rfind("tesselon-render: warning: " + movie + ": ffmpeg reports faults in the frames asked for: h264: ", 0), 0u)
      << warned.err;
  EXPECT_EQ(scratch.entries().size(), before.size() + 10);
}

// A frame of raw float video, planes green, blue, red, alpha, as host pixels; read here by
// hand so that the renderer's own reading is not what checks it.
Image floatFrameOf(const std::string& bytes, std::size_t at, int32_t width, int32_t height) {
  // The caller has to make sure that bytes holds 16 * width * height bytes from at on; nothing is
  // checked here.
  Image image(width, height, ImageDepth::Float);
  const std::size_t plane = std::size_t(width) * std::size_t(height);
  // Sample i of plane p lies (p * plane + i) * 4 bytes into the frame. At 1366 x 768 a plane has
  // 1049088 samples, so alpha, plane 3, starts 12589056 bytes in. The copy by memcpy avoids
  // reading a float through a char pointer that may not be aligned for it.
  auto value = [&](std::size_t p, std::size_t i) {
    float v;
    std::memcpy(&v, bytes.data() + at + (p * plane + i) * 4, 4);
    return v;
  };
  std::span<PF_PixelFloat> pixels = image.pixels<PF_PixelFloat>();
  // The host's pixel starts with alpha, followed by red, green and blue, hence the plane order 3,
  // 2, 0, 1.
  for (std::size_t i = 0; i < plane; ++i) pixels[i] = {value(3, i), value(2, i), value(0, i), value(1, i)};
  return image;
}

// The two pixel formats of a case hold the same channels at the same depth. At 16 bits they differ
// in byte order: PNG stores its samples big-endian, while the frames on the pipes are
// little-endian.
struct PipeCase {
  const char* name;
  const char* depth;       // --depth
  const char* rawPixels;   // ffmpeg's -pix_fmt on the pipes
  const char* filePixels;  // the PNG frames' -pix_fmt
};

const PipeCase kPipes[] = {
    {"Eight", "8", "rgba", "rgba"},
    {"Sixteen", "16", "rgba64le", "rgba64be"},
};

// One frame at 8 bits is 1366 * 768 * 4 = 4196352 bytes, far more than a pipe normally holds, so
// it crosses in many pieces. A row is 5464 bytes, not a multiple of 16, so padding left between
// rows would shift the picture.
constexpr int kWidth = 1366, kHeight = 768, kFrames = 3;
const std::string kSize = std::to_string(kWidth) + "x" + std::to_string(kHeight);
// The rotation goes from 0 at frame 0 to 90 at frame 2, so a frame rendered under the wrong number
// comes out different even when its input is right.
const std::vector<std::string> kAnimated{"--rotation", "0:0,2:90", "--tile-size", "9"};

// The clip's frames as PNG files, numbered from 0.
void makeClip(const ScratchFolder& scratch, const char* pixels) {
  // ASSERT_EQ needs a function that returns void and leaves this helper alone: the failure is
  // recorded and the calling test goes on.
  const ProgramResult made = runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=" + kSize + ":rate=25", "-frames:v",
                                        std::to_string(kFrames), "-pix_fmt", pixels, "-start_number", "0",
                                        (scratch / "in.%04d.png").string()});
  ASSERT_EQ(made.exitCode, 0) << made.err;
}

// The renderer on the clip's files, keyframes counted from frame 0 as on the pipe.
void renderFiles(const std::string& input, const std::string& output, const char* depth) {
  std::vector<std::string> arguments{input, "-o", output, "--frames", "0-" + std::to_string(kFrames - 1), "--depth",
                                     depth};
  arguments.insert(arguments.end(), kAnimated.begin(), kAnimated.end());
  const ProgramResult run = runRenderer(arguments);
  ASSERT_EQ(run.exitCode, 0) << run.err;
}

std::vector<std::string> pipeArguments(const char* depth) {
  // Without --frames the piped frames count from 0, which renderFiles matches with its range 0-2.
  // -v and --progress make the renderer talk while its standard output carries frames, so one
  // message sent there would damage the video.
  std::vector<std::string> arguments{"-", "-o", "-", "--raw", kSize, "--depth", depth, "-v", "--progress"};
  arguments.insert(arguments.end(), kAnimated.begin(), kAnimated.end());
  return arguments;
}

TEST(RenderVideo, FramesThroughPipesFromFfmpegToFfmpegAreTheRenderersOwn) {
  for (const PipeCase& c : kPipes) {
    SCOPED_TRACE(c.name);
    const ScratchFolder scratch;
    makeClip(scratch, c.filePixels);
    // Raw video has no header, so the last ffmpeg must be told pixel format, size and rate before
    // its -i. The same -pix_fmt option after -i describes the output instead.
    const std::vector<ProgramResult> runs = runPipeline({
        {kFfmpeg, {"-nostdin", "-hide_banner", "-loglevel", "error", "-start_number", "0", "-i",
                   (scratch / "in.%04d.png").string(), "-f", "rawvideo", "-pix_fmt", c.rawPixels, "-"}},
        {kRendererPath, pipeArguments(c.depth)},
        {kFfmpeg, {"-hide_banner", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", c.rawPixels, "-s", kSize, "-r",
                   "25", "-i", "-", "-pix_fmt", c.filePixels, "-start_number", "0",
                   (scratch / "piped.%04d.png").string()}},
    });
    // All three exit codes count, since a program that stops early can leave its neighbours with a
    // shortened stream.
    for (const ProgramResult& r : runs) ASSERT_EQ(r.exitCode, 0) << r.err;
    expectOnlyRendererLines(runs[1].err);
    EXPECT_NE(runs[1].err.find("frame 2:"), std::string::npos) << runs[1].err;  // -v went to stderr
    renderFiles((scratch / "in.####.png").string(), (scratch / "files.####.png").string(), c.depth);
    for (int frame = 0; frame < kFrames; ++frame) {
      EXPECT_TRUE(samePixels(readExisting(frameFile(scratch, "piped", frame, "png")),
                             readExisting(frameFile(scratch, "files", frame, "png"))))
          << "frame " << frame;
    }
    // Frames 0 to 2 are expected, so a file numbered 3 would mean that the renderer sent more than
    // it was given.
    EXPECT_FALSE(std::filesystem::exists(frameFile(scratch, "piped", kFrames, "png")));
  }
}

// ffmpeg passes planar float frames on unchanged, so float makes the same round trip: the
// frames as float TIFF files for the renderer's own render.
TEST(RenderVideo, FloatFramesThroughPipesAreTheRenderersOwn) {
  const ScratchFolder scratch;
  makeClip(scratch, "rgba");
  const std::string raw = (scratch / "in.raw").string();
  const ProgramResult made = runFfmpeg({"-start_number", "0", "-i", (scratch / "in.%04d.png").string(), "-f",
                                        "rawvideo", "-pix_fmt", "gbrapf32le", raw});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const std::vector<uint8_t> rawBytes = readBytes(raw);
  const std::string input(rawBytes.begin(), rawBytes.end());
  // Four planes of 4-byte floats make 16 bytes a pixel, 16785408 bytes a frame. The size check
  // below keeps the reads of floatFrameOf inside the data for all three frames.
  const std::size_t frameBytes = std::size_t(kWidth) * kHeight * 16;
  ASSERT_EQ(input.size(), frameBytes * kFrames);
  for (int frame = 0; frame < kFrames; ++frame) {
    const Image image = floatFrameOf(input, frame * frameBytes, kWidth, kHeight);
    std::vector<float> rgba;
    // The TIFF file is written as interleaved red, green, blue, alpha, so alpha moves from the
    // front of the host's pixel to the end.
    for (const PF_PixelFloat& p : image.pixels<PF_PixelFloat>()) rgba.insert(rgba.end(), {p.red, p.green, p.blue, p.alpha});
    OIIO::ImageSpec description(kWidth, kHeight, 4, OIIO::TypeDesc::FLOAT);
    // Marks the colour as not multiplied by alpha, as it is in the raw frames. Without the mark
    // OpenImageIO takes the values for premultiplied ones, and the file would describe another
    // picture.
    description.attribute("oiio:UnassociatedAlpha", 1);
    writeRaw(frameFile(scratch, "in", frame, "tif"), description, rgba.data(), OIIO::TypeDesc::FLOAT);
  }

  // Ends with -i so that each list can add its own source next: the raw file for the first ffmpeg,
  // "-" for the last.
  const std::vector<std::string> raw32{"-f", "rawvideo", "-pix_fmt", "gbrapf32le", "-s", kSize, "-i"};
  std::vector<std::string> first{"-nostdin", "-hide_banner", "-loglevel", "error"};
  first.insert(first.end(), raw32.begin(), raw32.end());
  first.insert(first.end(), {raw, "-f", "rawvideo", "-pix_fmt", "gbrapf32le", "-"});
  std::vector<std::string> last{"-hide_banner", "-loglevel", "error"};
  last.insert(last.end(), raw32.begin(), raw32.end());
  last.insert(last.end(), {"-", "-f", "rawvideo", "-pix_fmt", "gbrapf32le", "-"});
  const std::vector<ProgramResult> runs =
      runPipeline({{kFfmpeg, first}, {kRendererPath, pipeArguments("float")}, {kFfmpeg, last}});
  for (const ProgramResult& r : runs) ASSERT_EQ(r.exitCode, 0) << r.err;
  expectOnlyRendererLines(runs[1].err);
  // Catches lost or surplus bytes, and has to come before the loop below, which reads all three
  // frames from this output.
  ASSERT_EQ(runs[2].out.size(), frameBytes * kFrames);

  renderFiles((scratch / "in.####.tif").string(), (scratch / "files.####.tif").string(), "float");
  for (int frame = 0; frame < kFrames; ++frame) {
    EXPECT_TRUE(samePixels(floatFrameOf(runs[2].out, frame * frameBytes, kWidth, kHeight),
                           readExisting(frameFile(scratch, "files", frame, "tif"))))
        << "frame " << frame;
  }
}

TEST(RenderVideo, AnInputThatEndsWithinAFrameIsAnErrorNamingIt) {
  struct Short {
    const char* depth;
    std::size_t bytesPerPixel;
  };
  for (const Short& s : {Short{"8", 4}, Short{"16", 8}, Short{"float", 16}}) {
    SCOPED_TRACE(s.depth);
    const ScratchFolder scratch;
    // At 8 bits a frame is 8 * 4 * 4 = 128 bytes and the input two and a half frames, 320 bytes.
    // Numbered from 5, frames 5 and 6 are whole, and frame 7 ends after 64 of its 128 bytes.
    const std::size_t frame = 8 * 4 * s.bytesPerPixel;
    // 0x3c3c3c3c is 0.0115 as a float.
    const std::vector<uint8_t> bytes(frame * 2 + frame / 2, 0x3c);
    writeBytes(scratch / "in.raw", bytes);
    const std::vector<ProgramResult> runs = runPipeline(
        {{kRendererPath, {"-", "-o", (scratch / "out.####.png").string(), "--raw", "8x4", "--depth", s.depth,
                          "--frames", "5"}}},
        (scratch / "in.raw").string());
    EXPECT_EQ(runs[0].exitCode, 1);
    EXPECT_NE(runs[0].err.find("tesselon-render: error: standard input: frame 7 is cut short: the input ended after " +
                               std::to_string(frame / 2) + " of its " + std::to_string(frame) + " bytes"),
              std::string::npos)
        << runs[0].err;
    // The whole frames before it are written, and nothing else.
    EXPECT_EQ(scratch.entries(), (std::vector<std::string>{"in.raw", "out.0005.png", "out.0006.png"}));
  }
}

TEST(RenderVideo, AClosedOutputPipeEndsTheRunWithAMessage) {
  // head takes less than a frame and goes; the movie's decoder is stopped with the run.
  const ScratchFolder scratch;
  const std::string movie = (scratch / "clip.mp4").string();
  const ProgramResult made =
      runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=25", "-frames:v", "40", "-c:v", "libx264", movie});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  // The empty string stands for no input argument at all, with which the renderer draws its
  // built-in pattern.
  for (const std::string& input : {std::string(), movie}) {
    SCOPED_TRACE(input.empty() ? "the test pattern" : "a movie");
    std::vector<std::string> arguments{"-o", "-", "--frames", "0-39"};
    if (!input.empty()) arguments.insert(arguments.begin(), input);
    // Even at one byte a channel the movie's 40 frames come to 64 * 36 * 4 * 40 = 368640 bytes.
    // That is more than a pipe normally holds, so the renderer is still writing when head leaves.
    const std::vector<ProgramResult> runs = runPipeline({{kRendererPath, arguments}, {"head", {"-c", "100"}}});
    EXPECT_EQ(runs[1].out.size(), 100u);
    // By default SIGPIPE would kill the renderer before it could say anything; exit code 1
    // together with the message shows that it met the failed write itself.
    EXPECT_EQ(runs[0].exitCode, 1) << "not ended by its own hand (SIGPIPE?)";
    EXPECT_NE(runs[0].err.find("closed by the program reading it (broken pipe)"), std::string::npos) << runs[0].err;
    expectOnlyRendererLines(runs[0].err);
  }
}

// A dry run reads no frame and writes none: its list goes to stderr when standard output
// would carry frames.
TEST(RenderVideo, DryRunsOfMoviesAndPipesListTheFramesAndWriteNone) {
  const ScratchFolder scratch;
  const std::string movie = (scratch / "clip.mp4").string();
  const ProgramResult made =
      runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=25", "-frames:v", "4", "-c:v", "libx264", movie});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  // Two whole frames of 8 x 8 pixels at 4 bytes each, so there is input to render and the empty
  // output below is not for want of frames.
  writeBytes(scratch / "in.raw", std::vector<uint8_t>(8 * 8 * 4 * 2, 0x80));
  const std::vector<std::string> before = scratch.entries();

  const ProgramResult listed = runRenderer({movie, "-o", (scratch / "out.####.png").string(), "--frames", "1-3", "-n"});
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_NE(listed.out.find("frame 3: " + movie + " -> " + frameFile(scratch, "out", 3, "png")), std::string::npos)
      << listed.out;
  // cat passes on whatever reaches the renderer's standard output, so its empty output shows that
  // neither frames nor the list went there.
  const std::vector<ProgramResult> piped =
      runPipeline({{kRendererPath, {"-", "-o", "-", "--raw", "8x8", "--frames", "4", "-n"}}, {"cat", {}}},
                  (scratch / "in.raw").string());
  EXPECT_EQ(piped[0].exitCode, 0) << piped[0].err;
  EXPECT_EQ(piped[1].out, "");
  EXPECT_NE(piped[0].err.find("frames from 4 on: standard input (raw rgba frames of 8 x 8) -> standard output"),
            std::string::npos)
      << piped[0].err;
  EXPECT_EQ(scratch.entries(), before);
}

struct UsageCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* mentions;
};

// The limits are tried from both sides of the option: 20000 x 20000 is 400000000 pixels, over the
// default of 100000000, and 8 x 8 is 64, one more than the 63 given.
const UsageCase kUsage[] = {
    {"InputWithoutSize", {"-", "-o", "-"}, "-: frames on standard input need their size (--raw WIDTHxHEIGHT)"},
    {"SizeWithoutHeight", {"-", "-o", "-", "--raw", "1366"}, "--raw: \"1366\" is not WIDTHxHEIGHT"},
    {"SizeZero", {"-", "-o", "-", "--raw", "0x768"}, "each from 1 to 65535"},
    {"SizeForAFile", {"in.png", "-o", "-", "--raw", "8x8"}, "--raw: gives the size of the frames on standard input"},
    {"FrameRangeFromStdin", {"-", "-o", "-", "--raw", "8x8", "--frames", "1-3"}, "give the number of the first only"},
    {"OneFileFromStdin", {"-", "-o", "out.png", "--raw", "8x8"}, "out.png: frames from standard input need a frame field"},
    {"SizeOverTheLimit", {"-", "-o", "-", "--raw", "20000x20000"},
     "--raw: 20000 x 20000 pixels, more than the limit of 100000000 pixels (--max-pixels raises it)"},
    {"SizeOverAGivenLimit", {"-", "-o", "-", "--raw", "8x8", "--max-pixels", "63"},
     "--raw: 8 x 8 pixels, more than the limit of 63 pixels"},
    {"ChunkOfStdout", {"in.png", "-o", "-", "--frames", "0-9", "--chunk", "1/2"}, "--chunk takes the frames of files"},
};

TEST(RenderVideo, PipeOptionsThatCannotWorkAreUsageErrors) {
  for (const UsageCase& c : kUsage) {
    SCOPED_TRACE(c.name);
    const std::vector<ProgramResult> runs = runPipeline({{kRendererPath, c.arguments}, {"cat", {}}});
    // Exit code 2 sets a wrong command line apart from a run that failed, which the other tests
    // expect to end with 1.
    EXPECT_EQ(runs[0].exitCode, 2);
    EXPECT_NE(runs[0].err.find(c.mentions), std::string::npos) << runs[0].err;
    EXPECT_EQ(runs[1].out, "");
  }
}

}  // namespace
}  // namespace tesselon::testing
