#include "plugin/host_object.h"

#include <condition_variable>
#include <map>
#include <thread>

#include "music/files.h"
#include "music/format.h"
#include "plugin/manifest.h"
#include "plugin/plugin.h"

namespace vozo::plugin {

Error removeDataDir(const std::filesystem::path& data, std::string_view sub) {
  const std::string text(sub);
  auto refuse = [&] { return Errorf("not a folder of the plugin's data: %s", text); };
  if (!LocalPath(sub)) return refuse();
  std::filesystem::path rel(text);
  rel = rel.lexically_normal();
  if (rel.empty() || rel == "." || rel == "./") return refuse();
  // A link on the way could lead the deletion out of the data folder.
  std::filesystem::path at = data;
  const std::filesystem::path target = data / rel;
  for (auto it = rel.begin(); it != rel.end(); ++it) {
    if (it->empty()) continue;
    at /= *it;
    if (at == target) break;
    std::error_code ec;
    const auto st = std::filesystem::symlink_status(at, ec);
    if (ec || !std::filesystem::exists(st)) return {};  // nothing there to delete
    if (std::filesystem::is_symlink(st)) return refuse();
  }
  std::error_code ec;
  std::filesystem::remove_all(target, ec);
  if (ec) return SystemError("remove", target, ec.value());
  return {};
}

hostTasks::~hostTasks() { killPrograms(); }

void hostTasks::SetLoop(engine::Loop* loop) {
  std::deque<engine::Loop::Task> early;
  {
    std::lock_guard lock(mu_);
    if (closed_) return;
    loop_ = loop;
    early.swap(early_);
    for (auto& task : early) loop_->Post(std::move(task));
  }
}

bool hostTasks::Post(engine::Loop::Task task) {
  std::lock_guard lock(mu_);
  if (closed_) return false;
  if (!loop_) {
    early_.push_back(std::move(task));
    return true;
  }
  return loop_->Post(std::move(task));
}

bool hostTasks::AddProgram(const std::shared_ptr<childProcess>& program) {
  std::vector<std::shared_ptr<childProcess>> ended;
  std::unique_lock lock(mu_);
  if (closed_) {
    lock.unlock();
    program->Stop();
    return false;
  }
  // Programs that have ended are let go here, on the loop's thread, and
  // outside the lock: the last owner joins their threads.
  for (auto it = programs_.begin(); it != programs_.end();) {
    if ((*it)->Ended()) {
      ended.push_back(*it);
      it = programs_.erase(it);
    } else {
      ++it;
    }
  }
  programs_.insert(program);
  lock.unlock();
  ended.clear();
  return true;
}

bool hostTasks::AddCatcher(const std::shared_ptr<redirectCatcher>& catcher) {
  std::lock_guard lock(mu_);
  if (closed_) return false;
  catchers_.insert(catcher);
  return true;
}

void hostTasks::RemoveCatcher(const std::shared_ptr<redirectCatcher>& catcher) {
  std::lock_guard lock(mu_);
  catchers_.erase(catcher);
}

void hostTasks::killPrograms() {
  std::set<std::shared_ptr<childProcess>> programs;
  std::set<std::shared_ptr<redirectCatcher>> catchers;
  {
    std::lock_guard lock(mu_);
    closed_ = true;
    loop_ = nullptr;
    early_.clear();
    programs.swap(programs_);
    catchers.swap(catchers_);
  }
  for (const auto& p : programs) p->Stop();
  for (const auto& c : catchers) c->Cancel();
  // The programs' threads are joined as the last owners let go: here, or
  // when the script's objects are freed with the runtime.
}

namespace {

// Threads for waits that may outlast any one runtime. Each is joined by the
// next start after it finished, or when the process ends.
class backgroundThreads {
 public:
  static backgroundThreads& Get() {
    static backgroundThreads threads;
    return threads;
  }
  void Run(std::function<void()> fn) {
    std::vector<std::thread> finished;
    {
      std::lock_guard lock(mu_);
      for (uint64_t id : done_) {
        finished.push_back(std::move(threads_[id]));
        threads_.erase(id);
      }
      done_.clear();
      const uint64_t id = next_++;
      threads_.emplace(id, std::thread([this, id, fn = std::move(fn)] {
                         fn();
                         std::lock_guard lock(mu_);
                         done_.push_back(id);
                       }));
    }
    for (auto& t : finished) t.join();
  }
  ~backgroundThreads() {
    std::map<uint64_t, std::thread> threads;
    {
      std::lock_guard lock(mu_);
      threads.swap(threads_);
    }
    for (auto& [id, t] : threads) t.join();
  }

 private:
  std::mutex mu_;  // guards the fields below
  uint64_t next_ = 1;
  std::map<uint64_t, std::thread> threads_;
  std::vector<uint64_t> done_;
};

}  // namespace

void runInBackground(std::function<void()> fn) { backgroundThreads::Get().Run(std::move(fn)); }

void Plugin::signInPrompt(const music::SignInPrompt& prompt) const {
  std::function<void(const music::SignInPrompt&)> callback;
  {
    std::lock_guard lock(mu_);
    callback = prompt_;
  }
  if (callback) callback(prompt);
}

}  // namespace vozo::plugin
