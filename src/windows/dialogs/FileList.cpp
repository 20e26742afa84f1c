#include "FileList.h"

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
    addItems(QDir(folder).entryList({QStringLiteral("*.lif")}, QDir::Files,
                                    QDir::Name | QDir::IgnoreCase));
    clearSelection();
    setCurrentItem(nullptr);
}

QString FileList::selectedName() const
{
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}
