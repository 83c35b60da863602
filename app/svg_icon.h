// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Icons drawn from the SVG files bundled in the program's resources: the program's own icon and
// the copy image used when the desktop's icon theme offers none.
#pragma once

#include <QIcon>
#include <QLatin1String>
#include <QString>

/// The program's icon (a shelf of books, one with a call-number label).
constexpr QLatin1String app_icon_resource{":/zzh/icons/zzh.svg"};
/// The bundled copy image.
constexpr QLatin1String copy_icon_resource{":/zzh/icons/edit-copy.svg"};

/// The SVG at `resource` rendered at the sizes a window system asks for (16 to 256 pixels); a null
/// icon when the resource is missing or is no valid SVG.
QIcon svg_icon(const QString& resource);
