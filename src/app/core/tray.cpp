/*
 * Puts an icon on the desktop's tray with a menu made by the build callback, and reports clicks as
 * a signal. apply creates the icon, refresh swaps only its menu, and remove drops the icon so that
 * a later apply can make a new one. The menu belongs to Tray, not to the icon, which merely points
 * at it.
 */
#include "app/core/tray.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "music/log.h"

namespace vozo::app {

namespace {

// A 64 by 64 picture with transparency: a round disc holding a note.
QIcon trayPicture() {
  QImage img(64, 64, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fill(0, 0, 64, 64);
  fill.setColorAt(0, QColor("#ff5a7a"));
  fill.setColorAt(1, QColor("#7a5cff"));
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawEllipse(QRectF(2, 2, 60, 60));
  p.setBrush(Qt::white);
  // The note's head; the stem below overlaps its right side and runs from y 15 to 44, and the flag
  // starts at the stem's right edge, x 32.
  p.drawEllipse(QRectF(17, 38, 14, 11));
  p.drawRect(QRectF(28, 15, 4, 29));
  QPainterPath flag;
  flag.moveTo(32, 15);
  flag.cubicTo(40, 17, 46, 22, 44, 31);
  flag.cubicTo(42, 25, 37, 23, 32, 23);
  flag.closeSubpath();
  p.drawPath(flag);
  p.end();
  return QIcon(QPixmap::fromImage(img));
}

// The tray's menu as a desktop menu; entries run on the UI thread.
std::unique_ptr<QMenu> desktopMenu(const menu& items) {
  auto out = std::make_unique<QMenu>();
  for (const menuItem& m : items) {
    if (m.Type == "separator") {
      out->addSeparator();
      continue;
    }
    QAction* action = out->addAction(QString::fromStdString(m.Label));
    // The callback is copied into the connection because the items it came from may be gone by the
    // time the entry is chosen. An entry without one stays in the menu and does nothing.
    if (m.Click) QObject::connect(action, &QAction::triggered, action, [click = m.Click] { click(); });
  }
  return out;
}

}  // namespace

Tray::Tray(std::function<menu()> build, QObject* parent) : QObject(parent), build_(std::move(build)) {}

Tray::~Tray() = default;

void Tray::apply() {
  if (icon_) return;
  const bool shows = available_ ? available_() : QSystemTrayIcon::isSystemTrayAvailable();
  if (!shows) {
    log::Printf("tray: %s", "the desktop shows no tray icons");
    return;
  }
  // QMenu is a widget, and widgets need a QApplication; a plain QGuiApplication cannot carry one.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    log::Printf("tray: %s", "no desktop menus in this process");
    return;
  }
  auto icon = std::make_unique<QSystemTrayIcon>(trayPicture());
  icon->setObjectName("vozo-music");
  icon->setToolTip(QGuiApplication::applicationDisplayName());
  menu_ = desktopMenu(build_());
  icon->setContextMenu(menu_.get());
  connect(icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
    // Other reasons, such as a double click or a request for the context menu, do not emit
    // clicked.
    if (why == QSystemTrayIcon::Trigger) Q_EMIT clicked();
  });
  icon->show();
  icon_ = std::move(icon);
}

void Tray::refresh() {
  if (!icon_) return;
  std::unique_ptr<QMenu> fresh = desktopMenu(build_());
  // The icon must take the new menu before the next line destroys the old one, or it would be left
  // pointing at a deleted menu.
  icon_->setContextMenu(fresh.get());
  menu_ = std::move(fresh);
}

void Tray::remove() { icon_.reset(); }

}  // namespace vozo::app

#include "moc_tray.cpp"
