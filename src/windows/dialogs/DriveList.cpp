#include "DriveList.h"

#include "DriveListAccessible.h"

#include <QDir>
#include <QSet>
#include <QStorageInfo>

namespace {

bool isUnder(const QString &root, const QString &tree)
{
    return root == tree || root.startsWith(tree + QLatin1Char('/'));
}

}  // namespace

bool DriveList::holdsFiles(const QByteArray &type, const QString &root)
{
    static const QSet<QByteArray> pseudo = {
        "proc",   "sysfs",    "devtmpfs", "devpts",    "cgroup",      "cgroup2",  "securityfs",
        "pstore", "bpf",      "debugfs",  "tracefs",   "configfs",    "fusectl",  "mqueue",
        "hugetlbfs", "autofs", "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs", "selinuxfs"};
    if (pseudo.contains(type))
        return false;
    if (isUnder(root, QStringLiteral("/proc")) || isUnder(root, QStringLiteral("/sys"))
        || isUnder(root, QStringLiteral("/dev")))
        return false;
    // /run holds the system's runtime state in memory, but removable media are
    // mounted below it on some systems.
    if (type == "tmpfs" && isUnder(root, QStringLiteral("/run")))
        return false;
    // Every installed snap package is a read-only image of its own.
    if (type == "squashfs" && isUnder(root, QStringLiteral("/snap")))
        return false;
    return true;
}

DriveList::DriveList(QWidget *parent) : QComboBox(parent)
{
    installDriveListAccessibility();
    connect(this, &QComboBox::activated, this, [this](int index) {
        emit driveChosen(itemData(index).toString());
    });
}

QStringList DriveList::driveRoots()
{
    QStringList roots;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && holdsFiles(volume.fileSystemType(), volume.rootPath())
            && !roots.contains(volume.rootPath()))
            roots.append(volume.rootPath());
    }
    roots.sort(Qt::CaseInsensitive);
    return roots;
}

void DriveList::refresh()
{
    const QString shown = drive();
    clear();
    for (const QString &root : driveRoots())
        addItem(QDir::toNativeSeparators(root), root);
    setCurrentIndex(findData(shown));
}

void DriveList::showDriveOf(const QString &folder)
{
    const QString root = QStorageInfo(folder).rootPath();
    if (root.isEmpty())
        return;
    int index = findData(root);
    if (index < 0) {
        addItem(QDir::toNativeSeparators(root), root);
        index = count() - 1;
    }
    setCurrentIndex(index);
}
