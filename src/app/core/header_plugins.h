// The enabled plug-ins asked for the headers of image requests. The UI
// thread replaces the list as a whole; the image fetcher's tasks read it.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vozo::plugin {
class Plugin;
}

namespace vozo::app {

class headerPlugins {
 public:
  using list = std::vector<std::shared_ptr<plugin::Plugin>>;

  void store(list on) { on_.store(std::make_shared<const list>(std::move(on))); }
  // The first answer of an enabled plug-in, in order; none when none answers.
  std::optional<std::map<std::string, std::string>> image(std::string_view url) const;

 private:
  std::atomic<std::shared_ptr<const list>> on_{std::make_shared<const list>()};
};

}  // namespace vozo::app
