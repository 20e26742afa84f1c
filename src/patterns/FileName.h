#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// File names are bytes. Most are UTF-8 text, but a name copied from an old
// disk or another system may hold bytes that are not; the toolkit's own
// conversion turns those into U+FFFD, after which the file cannot be opened
// and its folder lists without it. Here each byte that is not part of valid
// UTF-8 is kept as a lone surrogate U+DC80..U+DCFF, so a name goes from bytes
// to text and back unchanged. Every path the program opens goes through
// these.
QString pathFromBytes(const QByteArray &bytes);
QByteArray bytesOfPath(const QString &path);

// A path for the user to read: native separators, each undecodable byte as
// \xNN.
QString readablePath(const QString &path);

// What a folder holds, judged after following links: a link to a FIFO or a
// device is neither a file nor a folder.
struct FolderEntry {
    QString name;
    bool folder = false;
    bool regularFile = false;
};
// The entries of `folder` but "." and "..", in no particular order; empty
// when it cannot be read.
QList<FolderEntry> folderEntries(const QString &folder);

bool isFolder(const QString &path);

// $HOME as the file system has it, or the toolkit's guess when it is unset.
QString homeFolder();

// The last part of a path, and the path of its folder.
QString fileNameOf(const QString &path);
QString folderOf(const QString &path);
