#pragma once

#include <QListWidget>

// The directory list of the pattern dialogs: the folders of the current
// folder's path from the root down, then the current folder's subfolders, each
// indented one step further. Opening an entry (double click or Enter) makes it
// the current folder.
class FolderList : public QListWidget {
    Q_OBJECT

public:
    explicit FolderList(QWidget *parent = nullptr);

    QString folder() const { return folder_; }
    // Shows `path` as the current folder; this is not a user's change, so
    // folderOpened is not emitted.
    void setFolder(const QString &path);
    // An entry below the subfolders that opens `path` wherever the list is,
    // such as the folder of the patterns installed with the program.
    void addShortcut(const QString &text, const QString &path);

    static constexpr int PathRole = Qt::UserRole;
    static constexpr int DepthRole = Qt::UserRole + 1;

signals:
    void folderOpened(const QString &folder);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void openItem(QListWidgetItem *item);

private:
    void addEntry(const QString &path, const QString &text, int depth, bool open);

    QString folder_;
    QList<std::pair<QString, QString>> shortcuts_;  // text, path
};
