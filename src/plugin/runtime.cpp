// Running a plug-in's script: the runtime starts on the first call, every
// call is posted to its loop and waited for with a time limit, and a runtime
// that stops answering is dropped so that the next call starts afresh.
#include "music/format.h"
#include "music/log.h"
#include "music/source.h"
#include "plugin/host_object.h"
#include "plugin/plugin.h"

namespace vozo::plugin {
namespace {

// The error a script's thrown code and message stand for.
Error mapCode(const std::string& code, const std::string& message) {
  // These codes keep their kind, so callers can tell a needed sign-in from an ordinary failure.
  static const std::pair<std::string_view, Error> kCodes[] = {
      {"signIn", music::ErrSignIn},
      {"setup", music::ErrSetup},
      {"unavailable", music::ErrUnavailable},
      {"unsupported", music::ErrUnsupported},
  };
  for (const auto& [name, kind] : kCodes) {
    if (code == name) return music::Fail(kind, std::string_view(message));
  }
  // A code outside the table is dropped and only its message survives; an empty message gets a
  // general text.
  return Error::New(message.empty() ? std::string("the plugin failed") : message);
}

}  // namespace

// Returns a copy, so callers can wait for as long as a limit says without holding mu_.
Limits Plugin::limits() const {
  std::lock_guard lock(mu_);
  return limits_;
}

// A runtime already started keeps its memory and job limits, which start copied. The ping limit is
// read afresh by each dropIfStuck.
void Plugin::SetLimitsForTest(const Limits& limits) {
  std::lock_guard lock(mu_);
  limits_ = limits;
}

// The returned pointer keeps the runtime object alive even if drop clears vm_ right afterwards.
std::shared_ptr<vm> Plugin::current() const {
  std::lock_guard lock(mu_);
  return vm_;
}

Result<std::shared_ptr<vm>> Plugin::running() {
  // A runtime whose loop ended by itself (past its memory limit) is dropped
  // here, so the call after it starts afresh.
  auto live = [this]() -> std::shared_ptr<vm> {
    auto v = current();
    if (v && v->loop && v->loop->Ended()) {
      drop(v, ErrStopped);
      return nullptr;
    }
    return v;
  };
  // The usual path takes no starting_ lock, so calls to a live runtime do not queue behind each
  // other here.
  if (auto v = live()) return v;
  std::lock_guard starting(starting_);
  // Another thread may have started the runtime while this one waited for starting_; without this
  // second look two would be started.
  if (auto v = live()) return v;
  Result<std::shared_ptr<vm>> v = start();
  if (!v) return Errorf("starting plugin %s: %w", ID(), v.error());
  // mu_ is taken only to publish the result, since start locks it itself.
  std::lock_guard lock(mu_);
  vm_ = *v;
  return v;
}

Result<std::shared_ptr<vm>> Plugin::start() {
  if (Error err = MakePrivateDir(data_)) return err;
  const Limits limits = this->limits();
  auto v = std::make_shared<vm>();
  // The loop belongs to the vm and holds these callbacks, so a strong pointer would form a cycle
  // that keeps both alive.
  std::weak_ptr<vm> weakVm = v;
  std::weak_ptr<Plugin> weakSelf = weak_from_this();
  const std::string id = ID();

  engine::Loop::Options options;
  options.heapLimit = limits.memory;
  options.onError = [id](const Error& err) { log::Printf("plugin %s: %v", id, err); };
  // A job may take as long as a whole call and the ping after it before the loop counts it as
  // stuck.
  options.jobLimit = limits.call + limits.ping;
  options.onEnd = [id, weakVm, weakSelf](const Error& endedWhy) {
    auto ended = weakVm.lock();
    // A job that kept running ends the runtime as a failed ping does.
    const bool stuck = Is(endedWhy, engine::ErrStuck);
    const Error why = stuck ? ErrStopped : endedWhy;
    // The exchange makes one thread the first to mark the runtime stuck, so this and dropIfStuck
    // log it once between them.
    if (!stuck) log::Printf("plugin %s: %v", id, why);
    else if (!ended || !ended->stuck.exchange(true)) log::Printf("plugin %s: stuck; restarting it", id);
    if (!ended) return;
    // Callers still waiting get the reason at once instead of sitting out their time limits.
    ended->failWaiting(why);
    if (auto self = weakSelf.lock()) {
      self->drop(ended, why);
    } else {
      // With the plug-in gone there is no vm_ to clear, and only the closing is left.
      closeInBackground(ended, why);
    }
  };
  {
    std::lock_guard lock(mu_);
    v->api = std::make_shared<web::Interfaces>(webOptions());
  }
  auto module = module_;
  auto api = v->api;
  v->host = std::make_shared<hostTasks>();
  auto loop = engine::Loop::Start(
      std::move(options),
      [module, api, self = shared_from_this(), host = v->host](engine::Runtime& rt) {
        // The interfaces and the host object go in before the module is evaluated, because its
        // top-level code may already use them.
        if (Error err = api->Install(rt)) return err;
        if (Error err = installHost(self, rt, host)) return err;
        return rt.EvaluateModule(*module);
      },
      limits.call);
  // This vm was never published, so nothing else would end programs the script had already
  // started.
  if (!loop) {
    v->host->killPrograms();
    v->api->Close();
    return loop.error();
  }
  {
    std::lock_guard lock(v->mu);
    // The loop may have ended, and the vm been closed, before this line. The loop is then not
    // stored, which is why users of v->loop test it first.
    if (!v->closed) v->loop = std::move(*loop);
    if (v->loop) v->host->SetLoop(v->loop.get());
  }
  return v;
}

void Plugin::ask(vm& v, engine::Runtime& rt, const std::string& name, const std::optional<std::string>& argJson,
                 std::function<void(answer)> done) {
  // Counted before the call, since an answer or an error may arrive before CallExport returns.
  v.inFlight++;
  vm* owner = &v;
  auto finish = [owner, done = std::move(done)](answer a) {
    done(std::move(a));
    if (--owner->inFlight == 0) {
      // Scratch is released only between calls, never under one in flight.
      owner->loop->Post([owner](engine::Runtime& r) {
        // A new call may have begun between the post and this job: the count fell to 0, rose to 1
        // again, and the scratch must stay.
        if (owner->inFlight == 0) r.ReleaseScratch();
      });
    }
  };
  // The two callbacks and the error path below share one finish, so they lower the same count.
  auto shared = std::make_shared<decltype(finish)>(std::move(finish));
  Error err = rt.CallExport(
      name, argJson,
      [shared](Result<std::string> json) {
        if (json) (*shared)(answer{std::move(*json), {}});
        else (*shared)(answer{{}, json.error()});
      },
      [shared](std::string code, std::string message) { (*shared)(answer{{}, mapCode(code, message)}); });
  // A call that could not begin is finished here, or inFlight would never return to zero.
  if (err) (*shared)(answer{{}, err});
}

Result<std::string> Plugin::callJSON(std::chrono::milliseconds limit, const std::string& name,
                                     std::optional<std::string> argJson) {
  // Checked first, so that an unsupported call does not start a runtime.
  if (!Can(name)) return music::ErrUnsupported;
  Result<std::shared_ptr<vm>> running = this->running();
  if (!running) return running.error();
  std::shared_ptr<vm> v = *running;

  auto slot = std::make_shared<answerSlot>();
  // Registering the slot lets failWaiting reach this caller if the runtime ends before the answer
  // comes.
  if (!v->wait(slot)) {
    drop(v, ErrStopped);
    return ErrStopped;
  }
  vm* owner = v.get();
  const bool posted = v->loop && v->loop->Post([this, owner, slot, name, argJson](engine::Runtime& rt) {
    ask(*owner, rt, name, argJson, [slot](answer a) { slot->Put(std::move(a)); });
  });
  if (!posted) {
    v->unwait(slot);
    drop(v, ErrStopped);
    return ErrStopped;
  }
  std::optional<answer> got = slot->WaitFor(limit);
  v->unwait(slot);
  if (!got) {
    // Whatever the script answers from now on is dropped with the slot.
    dropIfStuck(v);
    return Errorf("the plugin didn't answer %s in time", name);
  }
  if (got->err) return got->err;
  return std::move(got->json);
}

void Plugin::dropIfStuck(const std::shared_ptr<vm>& v) {
  auto pong = std::make_shared<answerSlot>();
  // The ping queues behind whatever the loop is running, so a script that never yields keeps it
  // from being answered.
  const bool posted = v->loop && v->loop->Post([pong](engine::Runtime&) { pong->Put({}); });
  if (posted && pong->WaitFor(limits().ping)) return;
  if (!v->stuck.exchange(true)) log::Printf("plugin %s: stuck; restarting it", ID());
  drop(v, ErrStopped);
}

void Plugin::drop(const std::shared_ptr<vm>& v, Error why) {
  {
    std::lock_guard lock(mu_);
    // A late drop of an old runtime must not clear a newer one that has taken its place.
    if (vm_ == v) vm_.reset();
  }
  closeInBackground(v, std::move(why));
}

void Plugin::Close() {
  // Waits for a start in progress, so the runtime it publishes is closed too. The order, starting_
  // before mu_, is the one running uses.
  std::lock_guard starting(starting_);
  std::shared_ptr<vm> v;
  {
    std::lock_guard lock(mu_);
    v.swap(vm_);
  }
  // Closed on this thread, unlike in drop, and after mu_ is released.
  if (v) v->close(ErrStopped);
}

}  // namespace vozo::plugin
