/*
 * Works on a snapshot of the plug-in list, so a list stored meanwhile leaves a running loop
 * undisturbed.
 */
#include "app/core/header_plugins.h"

#include "plugin/plugin.h"

namespace vozo::app {

std::optional<std::map<std::string, std::string>> headerPlugins::image(std::string_view url) const {
  const std::shared_ptr<const list> now = on_.load();
  for (const auto& p : *now) {
    if (auto h = p->HeadersFor(url, "image")) return h;
  }
  return std::nullopt;
}

}  // namespace vozo::app
