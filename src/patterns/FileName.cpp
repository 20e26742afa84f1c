/*
 * Turns path bytes into QString text and back, and asks the file system about folders.
 * pathFromBytes walks the bytes one UTF-8 sequence at a time and stores a byte that starts none as
 * an escape unit, which bytesOfPath writes out again as that byte. Functions that call the system
 * pass their path through bytesOfPath first, while the last two only cut text at slashes.
 */
#include "FileName.h"

#include <QDir>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// Byte 0xE9 becomes U+DCE9. Decoded text cannot produce a lone unit like this, because
// sequenceLength refuses encoded surrogates.
constexpr char16_t EscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at `s`, or 0 when it is not one.
int sequenceLength(const unsigned char *s, qsizetype left)
{
    const unsigned char c = s[0];
    int length;
    // `lowest` is the smallest code point that needs this length: C0 80 decodes to 0, below 0x80,
    // so it is refused as overlong.
    char32_t code, lowest;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0) {
        length = 2, code = c & 0x1F, lowest = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3, code = c & 0x0F, lowest = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4, code = c & 0x07, lowest = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the bytes is invalid; checking first keeps the loop below
    // inside the buffer.
    if (left < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (s[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are no text.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool isEscape(char16_t c) { return c >= EscapeBase + 0x80 && c <= EscapeBase + 0xFF; }

}  // namespace

QString pathFromBytes(const QByteArray &bytes)
{
    QString path;
    path.reserve(bytes.size());
    const auto *s = reinterpret_cast<const unsigned char *>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = sequenceLength(s + i, bytes.size() - i);
        if (length == 0) {
            path += QChar(char16_t(EscapeBase + s[i]));
            // Only one byte is given up, so decoding resumes at the very next one: E9 41 gives
            // U+DCE9 and then "A".
            ++i;
        } else {
            path += QString::fromUtf8(bytes.constData() + i, length);
            i += length;
        }
    }
    return path;
}

QByteArray bytesOfPath(const QString &path)
{
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype start = 0;
    // Runs one step past the last character so that the text after the final escape is flushed
    // too. For "a", U+DCE9, "b", the "b" is written at i = 3.
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !isEscape(path[i].unicode()))
            continue;
        bytes += QStringView(path).mid(start, i - start).toUtf8();
        if (i < path.size())
            bytes += char(path[i].unicode() - EscapeBase);
        start = i + 1;
    }
    return bytes;
}

// For display only: a name that really contains the characters \xE9 reads the same as one with the
// escaped byte, so the result must not be used to open a file.
QString readablePath(const QString &path)
{
    QString shown;
    for (const QChar c : QDir::toNativeSeparators(path))
        if (isEscape(c.unicode()))
            shown += QStringLiteral("\\x") + QString::number(c.unicode() - EscapeBase, 16).toUpper();
        else
            shown += c;
    return shown;
}

QList<FolderEntry> folderEntries(const QString &folder)
{
    QList<FolderEntry> entries;
    const QByteArray name = bytesOfPath(folder);
    DIR *dir = ::opendir(name.constData());
    if (!dir)
        return entries;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray entryName(entry->d_name);
        if (entryName == "." || entryName == "..")
            continue;
        struct stat status;
        const QByteArray full = name + (name.endsWith('/') ? "" : "/") + entryName;
        // When stat fails, as for a dangling link, the entry is still listed with both flags
        // false, and `status`, then unset, is not read.
        const bool known = ::stat(full.constData(), &status) == 0;
        entries.append({pathFromBytes(entryName), known && S_ISDIR(status.st_mode), known && S_ISREG(status.st_mode)});
    }
    ::closedir(dir);
    return entries;
}

QString homeFolder()
{
    const QByteArray home = qgetenv("HOME");
    // A relative or empty HOME is passed over in the same way as an unset one.
    return home.startsWith('/') ? QDir::cleanPath(pathFromBytes(home)) : QDir::homePath();
}

bool isFolder(const QString &path)
{
    struct stat status;
    return ::stat(bytesOfPath(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

QString fileNameOf(const QString &path)
{
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole path; a path ending in a
    // slash gives an empty name.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    // The root keeps its slash: "/etc" gives "/", not an empty string.
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}
