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
    // Name filters ignore case, so "GLIDER.LIF" from older collections is listed too.
    // QDir::Files alone also passes links to FIFOs and devices.
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("*.lif")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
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
