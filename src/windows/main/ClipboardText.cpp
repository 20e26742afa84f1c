#include "ClipboardText.h"

#include <QMimeData>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace {

bool onlyBlanks(const QString &text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

// "text/plain;charset=utf-16" and its byte-order forms.
std::optional<QStringConverter::Encoding> utf16Form(const QString &format)
{
    const QString f = format.toLower().remove(QLatin1Char(' '));
    if (!f.startsWith(QLatin1String("text/plain;charset=")))
        return {};
    const QString charset = f.mid(f.indexOf(QLatin1Char('=')) + 1).remove(QLatin1Char('"'));
    if (charset == QLatin1String("utf-16") || charset == QLatin1String("ucs-2"))
        return QStringConverter::Utf16;
    if (charset == QLatin1String("utf-16le"))
        return QStringConverter::Utf16LE;
    if (charset == QLatin1String("utf-16be"))
        return QStringConverter::Utf16BE;
    return {};
}

QByteArray unlessBlank(const QString &text)
{
    return onlyBlanks(text) ? QByteArray() : text.toUtf8();
}

}  // namespace

QByteArray patternTextOf(const QStringList &formats, const std::function<QByteArray(const QString &)> &dataOf)
{
    for (const QString &format : formats) {
        if (format == QLatin1String("text/plain") || format == QLatin1String("UTF8_STRING")
            || format == QLatin1String("TEXT")
            || format.startsWith(QLatin1String("text/plain;charset=utf-8"), Qt::CaseInsensitive))
            return unlessBlank(QString::fromUtf8(dataOf(format)));
        if (format == QLatin1String("STRING"))  // X's Latin-1 text
            return unlessBlank(QString::fromLatin1(dataOf(format)));
    }
    for (const QString &format : formats)
        if (const auto encoding = utf16Form(format)) {
            QStringDecoder decode(*encoding);
            const QString text = decode(dataOf(format));
            return decode.hasError() ? QByteArray() : unlessBlank(text);
        }
    return {};
}

QByteArray patternTextOf(const QMimeData *data)
{
    if (!data)
        return {};
    // The toolkit's own text would take UTF-16 bytes for UTF-8.
    const QStringList formats = data->formats();
    if (std::any_of(formats.begin(), formats.end(), [](const QString &f) { return utf16Form(f).has_value(); }))
        return patternTextOf(formats, [data](const QString &format) { return data->data(format); });
    return data->hasText() ? unlessBlank(data->text()) : QByteArray();
}
