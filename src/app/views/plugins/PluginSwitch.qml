import QtQuick
import Vozo
import Vozo.Kit

// A source's enable switch; the last enabled source cannot be switched off.
SettingsSwitch {
    id: sw

    required property Library library

    PluginFacts {
        id: facts
        library: sw.library
    }

    key: "enabled"
    label: Kit.T("Enable %s", Kit.language).replace("%s", () => library.name)
    on: facts.enabled
    enabled: facts.canSwitch
    onFlipped: want => App.pluginPage.setEnabled(library, want)
}
