// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window drawn as a PNG file, through the checked save: the pictures of the README and of
// a layout review are written whole or not at all.

#include "desktop/checked_save.h"

#include <QBuffer>
#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace corvane {

inline void savePicture(QWidget& window, const QString& path) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!window.grab().save(&buffer, "PNG")) {
        failToSave(path, QStringLiteral("the window could not be drawn as a PNG image"));
    }
    saveBytes(path, png);
}

} // namespace corvane
