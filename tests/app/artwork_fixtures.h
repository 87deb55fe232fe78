// Pictures made in the artwork tests, and a way to wait for the UI thread.
#pragma once

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include <chrono>
#include <functional>
#include <string>

namespace vozo::app::testing {

// Encodes a picture as JPEG, PNG or WebP ("JPG", "PNG", "WEBP").
inline std::string encode(const QImage& image, const char* format, int quality = 90) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, quality);
  return out.toStdString();
}

// A w × h picture of one colour.
inline QImage plain(int w, int h, QColor colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// Runs the UI thread's events until `done` holds or `limit` passes.
inline bool waitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > limit.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

// The post of the tests: a queued call on the UI thread.
inline void postToUi(std::function<void()> f) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(f), Qt::QueuedConnection);
}

}  // namespace vozo::app::testing
