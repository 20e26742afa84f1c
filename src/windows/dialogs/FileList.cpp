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
    // in, plain or compressed with gzip. Name filters ignore case, so
    // "GLIDER.LIF" from older collections is listed too. QDir::Files alone
    // also passes links to FIFOs and devices.
    const QStringList patterns{QStringLiteral("*.lif"),    QStringLiteral("*.rle"),    QStringLiteral("*.cells"),
                               QStringLiteral("*.lif.gz"), QStringLiteral("*.rle.gz"), QStringLiteral("*.cells.gz")};
    const QFileInfoList entries = QDir(folder).entryInfoList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries)
        if (isListedPatternFile(entry))
            addItem(entry.fileName());
    clearSelection();
    setCurrentItem(nullptr);
}

QString FileList::selectedName() const
{
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}
