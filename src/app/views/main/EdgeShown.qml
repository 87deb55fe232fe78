import QtQuick
import Vozo
import Vozo.Kit

// An edge's opacity: 1 while `when` holds, else 0, faded over 180 ms. The
// settings window fades its top edge in with it once its page scrolls.
MotionValue {
    property bool when
    duration: 180
    nonMotion: true
    target: when ? 1 : 0
}
