// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "app/svg_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

QIcon svg_icon(const QString& resource) {
  // Rendered here rather than through Qt's SVG icon plug-in, so the icon does not depend on which
  // plug-ins an installation happens to ship.
  QSvgRenderer renderer(resource);
  if (!renderer.isValid()) return {};
  QIcon icon;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}
