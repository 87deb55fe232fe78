#include "app/core/plugin_page.h"

#include "app/core/library.h"
#include "app/core/store.h"

namespace vozo::app {

void PluginPage::setMarked(std::string id) { store(this, marked_, std::move(id), &PluginPage::markedChanged); }

}  // namespace vozo::app

#include "moc_plugin_page.cpp"
