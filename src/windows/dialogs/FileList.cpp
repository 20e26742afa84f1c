#include "FileList.h"

#include "PatternFile.h"

#include <QDir>

FileList::FileList(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void FileList::setFolder(const QString &folder)
{
    folder_ = folder;
    clear();
    // The program's own files and the two formats most patterns are shared
    // in. Name filters ignore case, so "GLIDER.LIF" from older collections is
    // listed too. QDir::Files alone also passes links to FIFOs and devices.
    const QStringList patterns{QStringLiteral("*.lif"), QStringLiteral("*.rle"), QStringLiteral("*.cells")};
    const bool newestFirst = !newestFirst_.isEmpty() && QDir::cleanPath(folder) == newestFirst_;
    const QDir::SortFlags order = newestFirst ? QDir::Name | QDir::IgnoreCase | QDir::Reversed
                                              : QDir::Name | QDir::IgnoreCase;
    const QFileInfoList entries = QDir(folder).entryInfoList(patterns, QDir::Files, order);
    for (const QFileInfo &entry : entries)
        if (isListedPatternFile(entry))
            addItem(entry.fileName());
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
    return selected.isEmpty() ? QString() : selected.first()->text();
}
