/*
 * Runs short shell scripts as child processes and checks their lines, exit codes, input, limits
 * and removal. The helpers turn the callback style of ReadLine and Wait into blocking calls, so a
 * test reads as a plain sequence. A missing line means the end of the output.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <future>

#include "plugin/child_process.h"
#include "plugin_fixture.h"

namespace vozo::plugin {
namespace {

using namespace std::chrono_literals;
using testing::gone;

// Sets the program and its arguments and keeps the other options of the caller. On failure it
// returns null, which the tests check before going on.
std::unique_ptr<childProcess> sh(const std::string& script, childProcess::Options o = {}) {
  o.program = "sh";
  o.args = {"-c", script};
  auto c = childProcess::Start(std::move(o));
  EXPECT_TRUE(c.ok()) << c.error().Message();
  return c ? std::move(*c) : nullptr;
}

// The callback refers to the promise on this stack, so it has to run before the function is left.
std::optional<std::string> readLine(childProcess& c) {
  std::promise<std::optional<std::string>> p;
  c.ReadLine([&](std::optional<std::string> line) { p.set_value(std::move(line)); });
  auto f = p.get_future();
  EXPECT_EQ(f.wait_for(10s), std::future_status::ready);
  return f.get();
}

int wait(childProcess& c) {
  std::promise<int> p;
  c.Wait([&](int code) { p.set_value(code); });
  auto f = p.get_future();
  EXPECT_EQ(f.wait_for(10s), std::future_status::ready);
  return f.get();
}

// Both line endings are removed, and a last line without one is still delivered. The end and the
// exit code can be asked for again with the same answer.
TEST(ChildProcess, LinesThenEndAndTheSameExitCodeEveryTime) {
  auto c = sh("printf 'one\\ntwo\\r\\nthree'; exit 3");
  ASSERT_TRUE(c);
  EXPECT_EQ(readLine(*c), "one");
  EXPECT_EQ(readLine(*c), "two");
  EXPECT_EQ(readLine(*c), "three");
  EXPECT_EQ(readLine(*c), std::nullopt);
  EXPECT_EQ(readLine(*c), std::nullopt);
  EXPECT_EQ(wait(*c), 3);
  EXPECT_EQ(wait(*c), 3);
  EXPECT_TRUE(c->Ended());
  EXPECT_TRUE(c->Kill());  // ended already
}

TEST(ChildProcess, InputEchoAndErrorSink) {
  std::mutex mu;
  std::string errors;
  childProcess::Options o;
  // The sink may be called from another thread than the test's, hence the lock.
  o.errorSink = [&](std::string_view chunk) {
    std::lock_guard lock(mu);
    errors += chunk;
  };
  auto c = sh("while read line; do echo \"got $line\"; echo \"err $line\" >&2; done", std::move(o));
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->Write("a\nb\n"));
  EXPECT_EQ(readLine(*c), "got a");
  EXPECT_EQ(readLine(*c), "got b");
  EXPECT_FALSE(c->CloseStdin());
  // Closing succeeds the first time and returns an error the second. The script's read loop ends
  // on the closed input, which lets it exit with 0.
  EXPECT_TRUE(c->CloseStdin());
  EXPECT_EQ(readLine(*c), std::nullopt);
  EXPECT_EQ(wait(*c), 0);
  std::lock_guard lock(mu);
  EXPECT_EQ(errors, "err a\nerr b\n");
}

TEST(ChildProcess, WriteToAProgramThatLeftFailsWithoutEndingUs) {
  auto c = sh("exit 0");
  ASSERT_TRUE(c);
  EXPECT_EQ(wait(*c), 0);
  Error err;
  // A pipe can take some data before the failure shows, so up to ten writes of 64 KiB are tried. A
  // broken pipe must arrive as an error, not as a signal that ends the test.
  for (int i = 0; i < 10 && !err; i++) err = c->Write(std::string(1 << 16, 'x'));
  EXPECT_TRUE(err);
}

// The long line has 300000 characters against a cap of 1000. Lines end there, but the rest of the
// output still has to be drained, or the script would block on a full pipe and never reach exit 4.
TEST(ChildProcess, AnOverlongLineEndsTheLinesButTheProgramFinishes) {
  childProcess::Options o;
  o.lineCap = 1000;
  auto c = sh("echo first; head -c 300000 /dev/zero | tr '\\0' x; echo; echo after; exit 4", std::move(o));
  ASSERT_TRUE(c);
  EXPECT_EQ(readLine(*c), "first");
  EXPECT_EQ(readLine(*c), std::nullopt);
  EXPECT_EQ(wait(*c), 4);
}

// With a queue of 4 and no reader, the pipe fills up and the script waits in echo, far from its
// 100000 lines. No line may be lost meanwhile.
TEST(ChildProcess, UnreadLinesHoldTheProgramBack) {
  childProcess::Options o;
  o.queue = 4;
  auto c = sh("i=0; while [ $i -lt 100000 ]; do echo $i; i=$((i+1)); done", std::move(o));
  ASSERT_TRUE(c);
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(c->Ended());
  for (int i = 0; i < 10; i++) EXPECT_EQ(readLine(*c), std::to_string(i));
  // False means that the program was still running, and a killed program reports -1 as its code.
  EXPECT_FALSE(c->Kill());
  EXPECT_EQ(wait(*c), -1);
}

TEST(ChildProcess, StopAndDestroyLeaveNoProcessOfTheGroup) {
  // A program still running, and one that has ended but left a child of its
  // own holding its output open.
  for (std::string script : {"sleep 30 & echo $!; sleep 30", "sleep 30 & echo $!"}) {
    for (bool destroy : {true, false}) {
      SCOPED_TRACE(script + (destroy ? " destroyed" : " stopped"));
      auto c = sh(script);
      ASSERT_TRUE(c);
      const pid_t pid = c->Pid();
      // The script prints the process id of its background sleep first, so the test can follow a
      // process it did not start itself.
      const pid_t grandchild = std::stoi(readLine(*c).value_or("0"));
      ASSERT_GT(grandchild, 0);
      if (destroy) {
        c.reset();  // kills the whole group and joins its threads
      } else {
        c->Stop();
        wait(*c);  // the output ends once the group is gone
        EXPECT_TRUE(c->Ended());
      }
      // The grandchild is no child of ours and cannot be waited for, so it is polled for up to 10
      // s.
      for (int i = 0; i < 1000 && !gone(grandchild); i++) std::this_thread::sleep_for(10ms);
      EXPECT_TRUE(gone(pid));
      EXPECT_TRUE(gone(grandchild));
    }
  }
}

// A program missing from the search path, a missing absolute path and a missing folder must all
// fail in Start itself, not later as an exit code.
TEST(ChildProcess, StartFailures) {
  childProcess::Options o;
  o.program = "no-such-program-vozo";
  auto missing = childProcess::Start(o);
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().Message().find("no-such-program-vozo"), std::string::npos);
  o.program = "/nonexistent/prog";
  EXPECT_FALSE(childProcess::Start(o).ok());
  o.program = "sh";
  o.dir = "/nonexistent-folder";
  EXPECT_FALSE(childProcess::Start(o).ok());
}

TEST(ChildProcess, WorkingFolderIsTheOneGiven) {
  childProcess::Options o;
  o.dir = "/tmp";
  auto c = sh("pwd", std::move(o));
  ASSERT_TRUE(c);
  EXPECT_EQ(readLine(*c), "/tmp");
  EXPECT_EQ(wait(*c), 0);
}

TEST(ChildProcess, InheritsNoOtherFilesOfOurs) {
  const int fd = ::open("/dev/null", O_RDONLY);  // not close-on-exec
  // Descriptors 0 to 2 are the standard streams, which the child does have; a higher one shows
  // whether others leak through.
  ASSERT_GE(fd, 3);
  auto c = sh("[ -e /proc/$$/fd/" + std::to_string(fd) + " ] && echo open || echo closed");
  ::close(fd);
  ASSERT_TRUE(c);
  EXPECT_EQ(readLine(*c), "closed");
  EXPECT_EQ(wait(*c), 0);
}

}  // namespace
}  // namespace vozo::plugin
