#pragma once

#include <QByteArray>
#include <QStringList>

#include <functional>

class QMimeData;

// The pattern text that a clipboard (or dragged data) offers, as UTF-8: its
// plain text, or, where it offers text only in a UTF-16 form, that text
// decoded. Empty when it offers no text at all, or text of nothing but
// blanks: a paste of that must change nothing.
QByteArray patternTextOf(const QMimeData *data);
QByteArray patternTextOf(const QStringList &formats, const std::function<QByteArray(const QString &)> &dataOf);
