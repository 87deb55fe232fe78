#include "app/core/plugin_page.h"

#include "app/core/library.h"
#include "app/core/store.h"

namespace vozo::app {

void PluginPage::setMarked(std::string id) { store(this, marked_, std::move(id), &PluginPage::markedChanged); }

void PluginPage::requestInstall(std::string repo) {
  requests_.push_back(repo);
  Q_EMIT installRequested(QString::fromStdString(repo));
}

}  // namespace vozo::app

#include "moc_plugin_page.cpp"
