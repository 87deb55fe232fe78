// The fallback cover of a title without artwork: one of the kit's six
// gradient pairs, the same one every time for the same title.
#pragma once

#include <QColor>
#include <QString>

#include <utility>

namespace vozo::app::kit {

std::pair<QColor, QColor> coverGradientFor(const QString& title);

}  // namespace vozo::app::kit
