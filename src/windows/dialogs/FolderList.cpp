/*
 * Fills a list with the path from the root to the current folder, its visible subfolders and the
 * shortcuts, and lets the user move by activating an entry. Each entry carries its full path and
 * its depth as item data: the delegate turns the depth into an indent, and activation reads the
 * path back. Every move rebuilds the whole list through setFolder.
 */
#include "FolderList.h"

#include "FileName.h"
#include "TypeAhead.h"

#include <QDir>
#include <algorithm>
#include <QKeyEvent>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {

constexpr int IndentStep = 8;

// Moves each entry right by its depth in the folder tree.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem shifted(option);
        // Only the left edge moves, so the entry narrows by its indent: depth 3 starts 3 * 8 = 24
        // pixels further right.
        shifted.rect.setLeft(option.rect.left() + indent(index));
        QStyledItemDelegate::paint(painter, shifted, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(indent(index), 0);
    }

private:
    static int indent(const QModelIndex &index)
    {
        return index.data(FolderList::DepthRole).toInt() * IndentStep;
    }
};

}  // namespace

FolderList::FolderList(QWidget *parent) : QListWidget(parent)
{
    setItemDelegate(new IndentDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(12, 12));
    connect(this, &QListWidget::itemActivated, this, &FolderList::openItem);
}

void FolderList::setFolder(const QString &path)
{
    // Absolute and cleaned, because openItem and the shortcut loop compare paths with folder_ as
    // plain strings.
    folder_ = QDir::cleanPath(QDir(path).absolutePath());

    QStringList chain;
    // Climbs until a folder is its own parent; "/usr/share" gives "/", "/usr", "/usr/share", at
    // depths 0 to 2.
    for (QString p = folder_;;) {
        chain.prepend(p);
        const QString up = folderOf(p);
        if (up == p)
            break;
        p = up;
    }

    clear();
    for (int depth = 0; depth < chain.size(); ++depth) {
        const QString &p = chain[depth];
        addEntry(p, readablePath(depth == 0 ? p : fileNameOf(p)), depth, true);
    }
    // Taken before the subfolders are added, while the last entry is still the current folder.
    QListWidgetItem *current = item(count() - 1);

    // Only what leads to a folder, links to FIFOs and devices left out.
    QList<FolderEntry> entries = folderEntries(folder_);
    std::sort(entries.begin(), entries.end(), [](const FolderEntry &a, const FolderEntry &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    // The root already ends in a slash; adding another would give "//usr".
    const QString prefix = folder_.endsWith(QLatin1Char('/')) ? folder_ : folder_ + QLatin1Char('/');
    for (const FolderEntry &entry : entries)
        if (entry.folder && !entry.name.startsWith(QLatin1Char('.')))  // hidden ones stay hidden
            addEntry(prefix + entry.name, readablePath(entry.name), int(chain.size()), false);

    // Checked at each fill, so a shortcut whose folder is absent, or is the current one, is left
    // out this time only.
    for (const auto &[text, path] : shortcuts_)
        if (path != folder_ && isFolder(path))
            addEntry(path, text, 0, false);

    startTypeAheadOver(*this);
    setCurrentItem(current);
    scrollToItem(current, QAbstractItemView::PositionAtCenter);
}

void FolderList::addShortcut(const QString &text, const QString &path)
{
    shortcuts_.append({text, QDir::cleanPath(QDir(path).absolutePath())});
}

void FolderList::addEntry(const QString &path, const QString &text, int depth, bool open)
{
    auto *entry = new QListWidgetItem(
        style()->standardIcon(open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon), text, this);
    entry->setData(PathRole, path);
    entry->setData(DepthRole, depth);
}

void FolderList::openItem(QListWidgetItem *item)
{
    // A copy of the path is needed, since setFolder clears the list and deletes the item.
    const QString path = item->data(PathRole).toString();
    if (path == folder_)
        return;
    setFolder(path);
    emit folderOpened(folder_);
}

// Return opens the current entry, through the list's own activation, and is
// kept here: passed on, it would also be the dialog's OK.
void FolderList::keyPressEvent(QKeyEvent *event)
{
    QListWidget::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        event->accept();
}
