#include "FileList.h"

#include "FileName.h"
#include "TypeAhead.h"

#include <QDir>

#include <algorithm>

FileList::FileList(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void FileList::setFolder(const QString &folder)
{
    folder_ = folder;
    clear();
    // The program's own files and the two formats most patterns are shared
    // in, plain or compressed with gzip, whatever the case, so "GLIDER.LIF"
    // from older collections is listed too; only regular files, so no link
    // to a FIFO or a device.
    const QStringList suffixes{QStringLiteral(".lif"),    QStringLiteral(".rle"),    QStringLiteral(".cells"),
                               QStringLiteral(".lif.gz"), QStringLiteral(".rle.gz"), QStringLiteral(".cells.gz")};
    QList<FolderEntry> entries = folderEntries(folder);
    // The kept sessions are named by the time they started: newest first.
    const bool newestFirst = !newestFirst_.isEmpty() && QDir::cleanPath(folder) == newestFirst_;
    std::sort(entries.begin(), entries.end(), [newestFirst](const FolderEntry &a, const FolderEntry &b) {
        const int order = a.name.compare(b.name, Qt::CaseInsensitive);
        return newestFirst ? order > 0 : order < 0;
    });
    for (const FolderEntry &entry : entries) {
        const bool pattern = std::any_of(suffixes.begin(), suffixes.end(), [&](const QString &suffix) {
            return entry.name.endsWith(suffix, Qt::CaseInsensitive) && entry.name.size() > suffix.size();
        });
        if (!pattern || !entry.regularFile || entry.name.startsWith(QLatin1Char('.')))
            continue;
        // A name that is not all text shows its odd bytes; the item keeps
        // the name itself.
        auto *item = new QListWidgetItem(readablePath(entry.name), this);
        item->setData(Qt::UserRole, entry.name);
    }
    startTypeAheadOver(*this);
    clearSelection();
    setCurrentItem(nullptr);
}

void FileList::listNewestFirst(const QString &folder)
{
    newestFirst_ = QDir::cleanPath(folder);
}

QString FileList::selectedName() const
{
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->data(Qt::UserRole).toString();
}
