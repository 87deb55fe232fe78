#include "app/core/deep_link.h"

#include <QProcess>
#include <QStandardPaths>

#include <cstdlib>

#include "app/kit/tables.h"
#include "music/files.h"

namespace vozo::app {

namespace fs = std::filesystem;

bool productionRun() { return deepLinkScheme() == "vozo-music"; }

const std::string& deepLinkScheme() { return kit::initTables().deepLinkScheme; }

namespace {

// A desktop entry's Exec value quotes paths with spaces or specials.
std::string execQuoted(const std::string& path) {
  std::string out = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

Error registerScheme(const std::string& scheme, const fs::path& program, const fs::path& applicationsDir) {
  std::error_code ec;
  fs::create_directories(applicationsDir, ec);
  if (ec) return SystemError("making", applicationsDir, ec.value());
  const std::string name = scheme + ".desktop";
  const std::string entry =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Vozo Music\n"
      "Exec=" + execQuoted(program.string()) + " %u\n"
      "Terminal=false\n"
      "NoDisplay=true\n"
      "MimeType=x-scheme-handler/" + scheme + ";\n";
  if (Error err = writeAtomic(applicationsDir / name, entry, 0644)) return err;
  // Making it the default handler is the desktop's business; a missing
  // tool leaves the entry for the desktop to find on its own. Start-up does
  // not wait for the tool.
  const QString tool = QStandardPaths::findExecutable("xdg-mime");
  if (!tool.isEmpty()) {
    QProcess::startDetached(tool, {"default", QString::fromStdString(name),
                             QString::fromStdString("x-scheme-handler/" + scheme)});
  }
  return {};
}

}  // namespace vozo::app
