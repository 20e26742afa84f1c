#pragma once

#include <QComboBox>

// The drive list of the pattern dialogs. On Linux a "drive" is the root folder
// of a mounted file system that holds files; the kernel's own trees (proc, sys,
// dev and the like) are left out.
class DriveList : public QComboBox {
    Q_OBJECT

public:
    explicit DriveList(QWidget *parent = nullptr);

    // Reads the mounted file systems again.
    void refresh();
    // Shows the drive that holds `folder`, adding it if the list left it out.
    void showDriveOf(const QString &folder);
    // The root folder of the drive shown.
    QString drive() const { return currentData().toString(); }

    static QStringList driveRoots();
    // Whether a file system of this type mounted at `root` is a drive.
    static bool holdsFiles(const QByteArray &type, const QString &root);

signals:
    void driveChosen(const QString &root);
};
