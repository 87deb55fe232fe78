// The plug-in's interface to the program: the `console` and `host` globals
// of its script, and what they keep running for one script runtime (its
// programs, its sign-in waits) until that runtime closes.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>

#include "music/error.h"
#include "plugin/child_process.h"
#include "plugin/engine.h"
#include "plugin/redirect_catcher.h"

namespace vozo::plugin {

class Plugin;

// Deletes folder `sub` of the data folder `data` with everything in it.
// `sub` must be a relative path that stays inside and is not the data
// folder itself; else "not a folder of the plugin's data: <sub>". Deleting
// what does not exist is no error.
Error removeDataDir(const std::filesystem::path& data, std::string_view sub);

// What the host object of one runtime keeps running. Made before the
// runtime's loop starts; closed with the runtime (any thread, once); freed
// after the loop's thread has ended.
class hostTasks {
 public:
  hostTasks() = default;
  ~hostTasks();
  hostTasks(const hostTasks&) = delete;
  hostTasks& operator=(const hostTasks&) = delete;

  // Where work finished elsewhere is handed back to the script; tasks
  // posted before this is set wait for it. Set once the loop runs.
  void SetLoop(engine::Loop* loop);
  // Queues `task` on the runtime's loop; false once closed.
  bool Post(engine::Loop::Task task);

  // Keeps a started program; when the runtime has closed it is killed at
  // once and false is given.
  bool AddProgram(const std::shared_ptr<childProcess>& program);
  // Keeps a sign-in wait so that the close ends it; false when closed.
  bool AddCatcher(const std::shared_ptr<redirectCatcher>& catcher);
  void RemoveCatcher(const std::shared_ptr<redirectCatcher>& catcher);

  // Kills every program and ends every sign-in wait; posts from now on are
  // dropped.
  void killPrograms();

 private:
  std::mutex mu_;  // guards the fields below; taken after the runtime's lock
  bool closed_ = false;
  engine::Loop* loop_ = nullptr;
  std::deque<engine::Loop::Task> early_;
  std::set<std::shared_ptr<childProcess>> programs_;
  std::set<std::shared_ptr<redirectCatcher>> catchers_;
};

// Runs `fn` on a thread of its own, joined when it is done or at the end of
// the process. For waits that may be long (a sign-in window).
void runInBackground(std::function<void()> fn);

// Defines the globals `console` and `host` of plug-in `plugin` in `rt`.
// Runs on the loop's thread during its setup, before the main module.
Error installHost(const std::shared_ptr<Plugin>& plugin, engine::Runtime& rt, std::shared_ptr<hostTasks> tasks);

}  // namespace vozo::plugin
