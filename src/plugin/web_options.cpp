/*
 * Decides which hosts a script may reach. webOptions takes the hosts from the manifest and adds
 * the loopback names for a plug-in granted programs; OptionsFor turns the list into a client and a
 * filter that asks Allowed about a host. An empty list gives no client at all.
 */
#include <algorithm>

#include "plugin/web.h"

namespace vozo::plugin::web {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The host without a port: "h:80" is "h", "[::1]:80" is "::1".
std::string_view withoutPort(std::string_view host) {
  if (host.starts_with('[')) {
    const size_t end = host.find(']');
    return end == std::string_view::npos ? host : host.substr(1, end - 1);
  }
  const size_t colon = host.find(':');
  // One colon marks a port; with two or more it is a bare IPv6 address such as "::1" and stays
  // whole.
  if (colon != std::string_view::npos && host.find(':', colon + 1) == std::string_view::npos) return host.substr(0, colon);
  return host;
}

}  // namespace

bool Allowed(const std::vector<std::string>& entries, std::string_view host) {
  const std::string h = lower(withoutPort(host));
  if (h.empty()) return false;
  for (const std::string& raw : entries) {
    const std::string entry = lower(raw);
    if (entry == "*" || entry == h) return true;
    // For "*.a.io" the suffix is ".a.io", five characters: "x.a.io" has six and passes, "a.io" is
    // too short.
    if (entry.size() > 2 && entry.starts_with("*.") && h.size() > entry.size() - 1 &&
        h.ends_with(std::string_view(entry).substr(1))) {
      return true;
    }
  }
  return false;
}

Options OptionsFor(std::vector<std::string> hosts) {
  Options options;
  if (hosts.empty()) return options;
  http::Client client;
  client.timeout = kRequestLimit;
  options.client = client;
  // Only an exact "*" goes without the filter; "*.a.io" still needs it.
  if (std::find(hosts.begin(), hosts.end(), "*") != hosts.end()) return options;
  options.filter = [hosts = std::move(hosts)](std::string_view host) { return Allowed(hosts, host); };
  return options;
}

}  // namespace vozo::plugin::web

#include "plugin/plugin.h"

namespace vozo::plugin {

web::Options Plugin::webOptions() const {
  std::vector<std::string> hosts = manifest_.Permissions.Network;
  // A plug-in allowed to start programs may talk to the ones it started.
  if (!manifest_.Permissions.Process.list.empty() && granted_) {
    hosts.push_back("127.0.0.1");
    hosts.push_back("localhost");
  }
  return web::OptionsFor(std::move(hosts));
}

}  // namespace vozo::plugin
