/*
 * Runs a section's `build` with two collecting callbacks, either to answer whether anything
 * matches or to gather what is drawn. Both uses compare through settingsMatch, which lowers the
 * texts but takes the query as it is, so a query must have gone through settingsQuery first. Only
 * the gathering calls a row's control function, and only once the row has passed the filter.
 */
#include "app/core/settings_sections.h"

#include <QString>

#include <array>

namespace vozo::app {

namespace {

QString lowered(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toLower(); }

bool matchOne(const QString& query, std::string_view text) { return lowered(text).contains(query); }

}  // namespace

std::string settingsQuery(std::string_view text) { return lowered(text).trimmed().toStdString(); }

bool settingsMatch(std::string_view query, std::span<const std::string> texts) {
  const QString q = QString::fromUtf8(query.data(), static_cast<qsizetype>(query.size()));
  for (const std::string& t : texts) {
    if (matchOne(q, t)) return true;
  }
  return false;
}

bool settingsFinds(const settingsSection& section, std::string_view query) {
  if (settingsMatch(query, std::array{section.title})) return true;
  // `build` cannot be stopped midway, so the flag only spares the comparisons after the first hit.
  bool found = false;
  section.build(
      [&](const std::string& label, const std::string& help, const std::function<settingsControl()>&) {
        if (!found && settingsMatch(query, std::array{label, help})) found = true;
      },
      [&](const std::string& title, const std::string&) {
        if (!found && settingsMatch(query, std::array{title})) found = true;
      });
  return found;
}

std::vector<settingsEntry> settingsEntries(const settingsSection& section, std::string_view query) {
  // A title match lets every entry in: under the title "Cache", the query "cac" also brings rows
  // without those letters.
  const bool all = query.empty() || settingsMatch(query, std::array{section.title});
  std::vector<settingsEntry> out;
  section.build(
      [&](const std::string& label, const std::string& help, const std::function<settingsControl()>& control) {
        if (!all && !settingsMatch(query, std::array{label, help})) return;
        out.push_back({false, label, help, {}, control()});
      },
      [&](const std::string& title, const std::string& component) {
        if (!all && !settingsMatch(query, std::array{title})) return;
        settingsEntry e;
        e.block = true;
        e.label = title;
        e.component = component;
        out.push_back(std::move(e));
      });
  return out;
}

}  // namespace vozo::app
