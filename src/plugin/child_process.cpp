#include "plugin/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "music/format.h"

extern char** environ;

namespace vozo::plugin {
namespace {

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Closes both ends of the pipes made so far when a start fails.
struct pipeSet {
  int fds[4][2] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
  ~pipeSet() {
    for (auto& p : fds) {
      closeFd(p[0]);
      closeFd(p[1]);
    }
  }
};

// Keeps SIGPIPE from ending the whole program while this thread writes into
// a pipe whose reader has gone; the write then fails with EPIPE instead.
class sigpipeGuard {
 public:
  sigpipeGuard() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &set_, &old_);
  }
  // Takes away the SIGPIPE the failed write raised, so it never arrives.
  void consume() {
    if (wasPending_) return;
    timespec zero{};
    while (sigtimedwait(&set_, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  ~sigpipeGuard() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t set_;
  sigset_t old_;
  bool wasPending_ = false;
};

}  // namespace

Result<std::filesystem::path> lookPath(std::string_view name) {
  const char* env = std::getenv("PATH");
  std::string_view path = env ? env : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const size_t colon = path.find(':');
    const std::string_view entry = path.substr(0, colon);
    // A relative entry would find programs in the plug-in's own folder.
    if (!entry.empty() && entry.front() == '/') {
      const std::filesystem::path candidate = std::filesystem::path(entry) / name;
      struct stat st {};
      if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    if (colon == std::string_view::npos) break;
    path.remove_prefix(colon + 1);
  }
  return Errorf("%s: no such program on the search path", std::string(name));
}

Result<std::unique_ptr<childProcess>> childProcess::Start(Options options) {
  std::filesystem::path file = options.program;
  const std::string given = options.program.string();
  if (given.find('/') == std::string::npos) {
    auto found = lookPath(given);
    if (!found) return found.error();
    file = *found;
  }

  pipeSet p;
  for (auto& fds : p.fds) {
    if (::pipe2(fds, O_CLOEXEC) != 0) return Errorf("making a pipe: %s", std::strerror(errno));
  }
  auto& in = p.fds[0];
  auto& out = p.fds[1];
  auto& err = p.fds[2];
  auto& cancel = p.fds[3];

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  // Files and sockets of ours not marked close-on-exec stay out of a
  // plug-in's program.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!options.dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.dir.c_str());

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A group of its own lets one kill end the program with its children.
  posix_spawnattr_setpgroup(&attr, 0);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM}) {
    sigaddset(&defaults, sig);
  }
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> words;
  words.push_back(given);
  words.insert(words.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, file.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return Errorf("starting %s: %s", file.string(), std::strerror(rc));

  std::unique_ptr<childProcess> c(new childProcess());
  c->pid_ = pid;
  c->options_ = std::move(options);
  c->stdin_ = std::exchange(in[1], -1);
  c->stdout_ = std::exchange(out[0], -1);
  c->stderr_ = std::exchange(err[0], -1);
  c->cancelRead_ = std::exchange(cancel[0], -1);
  c->cancelWrite_ = std::exchange(cancel[1], -1);
  // The child's ends close with `p`, so the output ends when the child's do.
  c->output_ = std::thread([raw = c.get()] { raw->readOutput(); });
  c->exit_ = std::thread([raw = c.get()] { raw->awaitExit(); });
  return c;
}

childProcess::~childProcess() {
  {
    std::lock_guard lock(mu_);
    killGroup();
    cancelled_ = true;
  }
  space_.notify_all();
  // Programs the child started outside its group may still hold the pipes
  // open; the output thread must not wait for them.
  if (cancelWrite_ >= 0) {
    while (::write(cancelWrite_, "x", 1) < 0 && errno == EINTR) {
    }
  }
  if (output_.joinable()) output_.join();
  if (exit_.joinable()) exit_.join();
  closeFd(stdin_);
  closeFd(stdout_);
  closeFd(stderr_);
  closeFd(cancelRead_);
  closeFd(cancelWrite_);
}

Error childProcess::Write(std::string_view text) {
  std::lock_guard lock(stdinMu_);
  if (stdin_ < 0) return Error::New("writing to the program: its input is closed");
  sigpipeGuard guard;
  while (!text.empty()) {
    const ssize_t n = ::write(stdin_, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      if (e == EPIPE) guard.consume();
      return Errorf("writing to the program: %s", std::strerror(e));
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

Error childProcess::CloseStdin() {
  std::lock_guard lock(stdinMu_);
  if (stdin_ < 0) return Error::New("closing the program's input: it is closed already");
  closeFd(stdin_);
  return {};
}

Error childProcess::Kill() {
  std::lock_guard lock(mu_);
  if (reaped_) return Error::New("the program has ended already");
  if (::kill(-pid_, SIGKILL) != 0 && ::kill(pid_, SIGKILL) != 0) {
    return Errorf("killing the program: %s", std::strerror(errno));
  }
  return {};
}

void childProcess::Stop() {
  std::lock_guard lock(mu_);
  killGroup();
}

void childProcess::killGroup() {
  if (pid_ <= 0) return;
  // Once the program is reaped its id is no longer ours, but the group's
  // id stays taken while a member of the group lives: one that still holds
  // the output open is taken as that sign.
  if (!reaped_ || !outputEnded_) ::kill(-pid_, SIGKILL);
}

void childProcess::ReadLine(std::function<void(std::optional<std::string>)> done) {
  std::unique_lock lock(mu_);
  if (!lines_.empty()) {
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    lock.unlock();
    space_.notify_all();
    done(std::move(line));
    return;
  }
  if (linesEnded_) {
    lock.unlock();
    done(std::nullopt);
    return;
  }
  readers_.push_back(std::move(done));
}

void childProcess::Wait(std::function<void(int)> done) {
  std::unique_lock lock(mu_);
  if (code_) {
    const int code = *code_;
    lock.unlock();
    done(code);
    return;
  }
  waiters_.push_back(std::move(done));
}

bool childProcess::Ended() const {
  std::lock_guard lock(mu_);
  return code_.has_value();
}

std::optional<std::pair<int, std::deque<std::string>>> childProcess::TakeRest() {
  std::lock_guard lock(mu_);
  if (!code_) return std::nullopt;
  std::deque<std::string> lines;
  lines.swap(lines_);
  return std::make_pair(*code_, std::move(lines));
}

bool childProcess::deliver(std::string line) {
  std::unique_lock lock(mu_);
  // Once the program has ended, what is left in the pipe is queued whole, so
  // its exit is known even while the script reads no more lines.
  space_.wait(lock, [&] { return cancelled_ || reaped_ || !readers_.empty() || lines_.size() < options_.queue; });
  if (cancelled_) return false;
  if (!readers_.empty()) {
    auto reader = std::move(readers_.front());
    readers_.pop_front();
    lock.unlock();
    reader(std::move(line));
    return true;
  }
  lines_.push_back(std::move(line));
  return true;
}

void childProcess::endLines() {
  std::unique_lock lock(mu_);
  if (linesEnded_) return;
  linesEnded_ = true;
  // Lines still queued are given out first; readers wait only when none is.
  auto readers = std::move(readers_);
  readers_.clear();
  finishIfDone(lock);
  for (auto& reader : readers) reader(std::nullopt);
}

void childProcess::finishIfDone(std::unique_lock<std::mutex>& lock) {
  if (code_ || !linesEnded_ || !reaped_ || !outputEnded_) {
    lock.unlock();
    return;
  }
  code_ = exitCode_;
  auto waiters = std::move(waiters_);
  waiters_.clear();
  const int code = exitCode_;
  lock.unlock();
  for (auto& waiter : waiters) waiter(code);
}

void childProcess::readOutput() {
  std::string partial;
  size_t scanned = 0;
  bool dropping = false;
  bool outOpen = true;
  bool errOpen = true;
  std::string buf(size_t{64} << 10, '\0');

  auto take = [&](std::string_view chunk) -> bool {
    if (dropping) return true;
    partial.append(chunk);
    size_t start = 0;
    for (size_t nl; (nl = partial.find('\n', scanned)) != std::string::npos; scanned = start) {
      size_t end = nl;
      if (end > start && partial[end - 1] == '\r') end--;
      if (!deliver(partial.substr(start, end - start))) return false;
      start = nl + 1;
    }
    partial.erase(0, start);
    scanned = partial.size();
    if (partial.size() > options_.lineCap) {
      // The lines end here, but the output is still read (and dropped) to
      // its end, or the program would wait on a full pipe for ever.
      dropping = true;
      partial.clear();
      partial.shrink_to_fit();
      endLines();
    }
    return true;
  };

  while (outOpen || errOpen) {
    pollfd fds[3] = {{outOpen ? stdout_ : -1, POLLIN, 0}, {errOpen ? stderr_ : -1, POLLIN, 0}, {cancelRead_, POLLIN, 0}};
    if (::poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[2].revents) break;
    bool cancelled = false;
    for (int i = 0; i < 2 && !cancelled; i++) {
      if (!fds[i].revents) continue;
      const ssize_t n = ::read(fds[i].fd, buf.data(), buf.size());
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        (i == 0 ? outOpen : errOpen) = false;
        if (i == 0 && !dropping) {
          if (!partial.empty() && !deliver(partial)) cancelled = true;
          partial.clear();
          endLines();
        }
        continue;
      }
      const std::string_view chunk(buf.data(), static_cast<size_t>(n));
      if (i == 0) {
        cancelled = !take(chunk);
      } else if (options_.errorSink) {
        options_.errorSink(chunk);
      }
    }
    if (cancelled) break;
  }
  {
    std::unique_lock lock(mu_);
    outputEnded_ = true;
    finishIfDone(lock);
  }
  endLines();
}

void childProcess::awaitExit() {
  // Waiting without reaping first: the process id stays ours until the reap
  // below, made under the lock that Kill takes, so a kill never reaches a
  // process that reused the id.
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  std::unique_lock lock(mu_);
  int status = 0;
  pid_t got;
  while ((got = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  exitCode_ = got == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  space_.notify_all();
  finishIfDone(lock);
}

}  // namespace vozo::plugin
