import QtQuick
import Vozo
import Vozo.Kit

// A source's enable switch; the last enabled source cannot be switched off.
SettingsSwitch {
    id: sw

    required property Library library

    key: "enabled"
    label: Kit.T("Enable %s", Kit.language).replace("%s", () => library.name)
    on: {
        void App.pluginPage.libsRev
        return App.pluginPage.enabled(library)
    }
    enabled: {
        void App.pluginPage.libsRev
        return App.pluginPage.canSwitch(library)
    }
    onFlipped: want => App.pluginPage.setEnabled(library, want)
}
