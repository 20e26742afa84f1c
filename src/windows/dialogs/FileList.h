#pragma once

#include <QListWidget>

// The load dialog's file list: the pattern files of one folder, at most one of
// them selected.
class FileList : public QListWidget {
    Q_OBJECT

public:
    explicit FileList(QWidget *parent = nullptr);

    QString folder() const { return folder_; }
    // Reads the folder again and clears the selection.
    void setFolder(const QString &folder);
    // The selected file name, empty when none is selected.
    QString selectedName() const;
    // A folder whose file names start with the time they were made, such as
    // the kept sessions: listed newest first.
    void listNewestFirst(const QString &folder);

private:
    QString folder_;
    QString newestFirst_;
};
